#pragma once
// Textures by asset name. A missing or unreadable picture logs one line and yields the shared empty
// texture (size 0), so callers never get null. Textures still held by nodes outlive removal from the cache.
#include <map>
#include <string>

#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
 public:
  static TextureCache& getInstance();
  ~TextureCache();
  Texture2D* addImage(const std::string& name);
  Texture2D* getTextureForKey(const std::string& name) const;
  void removeAllTextures();
  // Drops the entries that only the cache holds.
  void removeUnusedTextures();
  std::size_t size() const { return textures_.size(); }
  Texture2D* emptyTexture();

 private:
  std::map<std::string, Texture2D*> textures_;  // retained
  Texture2D* empty_ = nullptr;
};

}  // namespace engine
