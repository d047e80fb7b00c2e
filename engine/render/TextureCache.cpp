#include "engine/render/TextureCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/DecodePool.h"
#include "engine/render/PngDecode.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
  static TextureCache cache;
  return cache;
}

// Released at exit so leak checks see every texture accounted for.
TextureCache::~TextureCache() {
  removeAllTextures();
  if (empty_) empty_->release();
}

Texture2D* TextureCache::emptyTexture() {
  if (!empty_) {
    empty_ = Texture2D::createEmpty();
    empty_->retain();
  }
  return empty_;
}

Texture2D* TextureCache::addImage(const std::string& name) {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  const std::string path = FileUtils::instance().fullPathForFilename(name);
  Texture2D* texture = nullptr;
  if (path.empty()) {
    log("picture \"%s\" is missing; drawing nothing in its place", name.c_str());
  } else if (auto bytes = FileUtils::readFile(path); !bytes) {
    log("picture %s cannot be read", path.c_str());
  } else if (png::Layout layout; background_ && png::scanPng(bytes->data(), bytes->size(), &layout)) {
    auto job = std::make_shared<DecodeJob>(std::move(*bytes), layout);
    DecodePool::instance().submit(job);
    texture = Texture2D::createDecoding(layout.width, layout.height, std::move(job), path);
  } else {
    // Decoded here: a file that the scan refused gets libpng's verdict at once, as it always did.
    texture = Texture2D::createWithPngData(path, *bytes);
  }
  // Missing pictures are not cached, so a file that appears later is found.
  if (!texture) return emptyTexture();
  texture->setName(name);
  texture->retain();
  textures_[name] = texture;
  return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::awaitPixels() const {
  for (const auto& [name, t] : textures_) t->awaitPixels();
}

void TextureCache::removeAllTextures() {
  for (auto& [name, t] : textures_) t->release();
  textures_.clear();
}

void TextureCache::removeUnusedTextures() {
  const AutoreleasePool& pool = AutoreleasePool::instance();
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A picture loaded this frame still has its creation reference in the pool: that is no user.
    const unsigned pending = pool.contains(it->second) ? 1u : 0u;
    if (it->second->getReferenceCount() - pending <= 1) {
      it->second->release();
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
