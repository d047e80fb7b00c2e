#pragma once
// Textures by asset name. A missing or unreadable picture logs one line and yields the shared empty
// texture (size 0), so callers never get null. Textures still held by nodes outlive removal from the cache.
//
// A picture is read and checked when it is asked for (a file cut short or with a damaged chunk is
// reported then, as unreadable), and its pixels are decoded on the decode pool's threads while the
// caller goes on: the texture has its size at once and waits for its pixels only when they are first
// read, normally when it is first drawn (see Texture2D).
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

  // Waits until every cached picture has its pixels.
  void awaitPixels() const;
  // False: pictures are decoded on the spot, inside addImage (as before the decode pool).
  void setDecodeInBackground(bool enabled) { background_ = enabled; }
  bool decodesInBackground() const { return background_; }

 private:
  std::map<std::string, Texture2D*> textures_;  // retained
  Texture2D* empty_ = nullptr;
  bool background_ = true;
};

}  // namespace engine
