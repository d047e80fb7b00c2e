#pragma once
// PNG output of premultiplied a8r8g8b8 pixels (rows top to bottom). The file holds straight alpha, so
// colours are un-premultiplied on the way out; reading it back through Texture2D::createWithFile gives
// the same premultiplied pixels for every pixel whose colour does not exceed its alpha.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

class Image {
 public:
  // `strideBytes` is the distance between rows. Empty on an encoder failure (logged).
  static std::optional<std::vector<uint8_t>> encodePng(const uint32_t* pixels, int width, int height, int strideBytes);
  // Writes the PNG to a temporary file beside `path` and renames it over `path`; false (logged) on failure.
  static bool savePng(const std::string& path, const uint32_t* pixels, int width, int height, int strideBytes);
  static bool savePng(const std::string& path, const Texture2D& texture);
};

}  // namespace engine
