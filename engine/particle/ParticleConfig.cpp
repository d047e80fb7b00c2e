/*
 * Turns a particle description into a ParticleConfig, and separately its embedded picture into
 * pixels. parseParticleConfig loads the XML, wraps the top dictionary in a Dict and pulls the
 * numbers through one helper that stops at the first error; the picture text is only copied.
 * decodeEmbeddedPicture takes that text through decodeBase64, inflateAny and libpng and then
 * premultiplies it. Failures come back as an empty optional or false with a reason in `error`, and
 * the picture outputs are written only on success.
 */
#include "engine/particle/ParticleConfig.h"

#include <png.h>
#include <pugixml.hpp>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

namespace engine {
namespace {

// Limits for embedded pictures, so a hostile description cannot make us allocate without bound.
constexpr std::size_t kMaxInflatedBytes = 16u << 20;
constexpr png_uint_32 kMaxPictureSide = 4096;

// Holds node handles into the pugixml document, not copies, so it must not outlive that document.
class Dict {
 public:
  // Keys map to their value element; a later duplicate wins, as in a plain dictionary.
  explicit Dict(pugi::xml_node dict) {
    // A property list ties a value to its key by position alone: the element right after a <key>
    // is its value. A last key with nothing after it is skipped.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
      pugi::xml_node value = key.next_sibling();
      if (value) values_[key.text().get()] = value;
    }
  }

  bool has(const char* key) const { return values_.count(key) != 0; }

  // A number from <real>, <integer>, <string>, <true/> or <false/>. False (with `error` set) when the
  // value is there but is not a finite number.
  bool number(const char* key, double& out, std::string& error) const {
    auto it = values_.find(key);
    // An absent key counts as success and leaves `out` alone, which is how the caller's defaults
    // survive.
    if (it == values_.end()) return true;
    const pugi::xml_node v = it->second;
    const std::string type = v.name();
    if (type == "true") { out = 1; return true; }
    if (type == "false") { out = 0; return true; }
    const char* text = v.text().get();
    char* end = nullptr;
    const double d = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    // "12px" stops before the end of the text, and "nan" or "inf" is not finite, so these fail;
    // "12 " passes because trailing blanks were skipped.
    if (end == text || (end && *end != '\0') || !std::isfinite(d)) {
      error = std::string("key ") + key + " is not a number";
      return false;
    }
    out = d;
    return true;
  }

  std::string string(const char* key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : std::string(it->second.text().get());
  }

 private:
  // The transparent comparator lets find and count take a const char* without building a
  // std::string for each lookup.
  std::map<std::string, pugi::xml_node, std::less<>> values_;
};

// Gathers 6 bits per character and writes a byte as soon as 8 are there. Both the standard and the
// URL-safe alphabet are accepted. Missing padding is no error: leftover bits that do not fill a
// byte are dropped.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
  };
  std::vector<uint8_t> out;
  out.reserve(in.size() * 3 / 4);
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char c : in) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') { padding = true; continue; }
    const int v = value(c);
    // After the first '=' only more padding or blanks may follow.
    if (v < 0 || padding) return std::nullopt;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // For "TWFu", T (19) and W (22) make acc 1238 with 12 bits; shifting right by 4 gives 77,
      // the letter M, and 4 bits wait for the next byte. The mask cuts off bits already written,
      // so acc never needs clearing.
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xff));
    }
  }
  return out;
}

std::optional<std::vector<uint8_t>> inflateAny(const std::vector<uint8_t>& in, std::string& error) {
  z_stream zs{};
  // 15 + 32: accept gzip and zlib headers alike.
  if (inflateInit2(&zs, 15 + 32) != Z_OK) {
    error = "zlib cannot start";
    return std::nullopt;
  }
  std::vector<uint8_t> out;
  uint8_t chunk[16384];
  zs.next_in = const_cast<Bytef*>(in.data());
  zs.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = chunk;
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    // Checked after every chunk, so the output passes the limit by at most one chunk before it is
    // given up.
    if (out.size() > kMaxInflatedBytes) {
      inflateEnd(&zs);
      error = "embedded picture is too large";
      return std::nullopt;
    }
    // Spare room in the chunk shows that zlib has nothing more to give. A full chunk may hide
    // pending output, so the loop then goes round again even with no input left.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // input ended early
  }
  inflateEnd(&zs);
  // Only Z_STREAM_END means that the stream was complete and its checksum matched; a truncated
  // stream ends up here too.
  if (rc != Z_STREAM_END) {
    error = "embedded picture is not valid gzip data";
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<ParticleConfig> parseParticleConfig(const char* data, std::size_t size, std::string& error) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(data, size);
  if (!parsed) {
    error = std::string("not a readable property list (") + parsed.description() + " at byte " +
            std::to_string(parsed.offset) + ")";
    return std::nullopt;
  }
  pugi::xml_node root = doc.child("plist").child("dict");
  if (!root) {
    error = "no <plist><dict> in the file";
    return std::nullopt;
  }
  const Dict d(root);
  ParticleConfig c;

  bool ok = true;
  // Starts from the field's current value, so an absent key writes the default back. After a
  // failure ok stays false and later calls skip the lookup, so `error` keeps the first reason.
  auto num = [&](float& field, const char* key) {
    double v = field;
    if (ok && d.number(key, v, error)) field = static_cast<float>(v);
    else ok = false;
  };
  // Both spellings of the acceleration variances are common; the long one wins when both are there.
  auto numAlias = [&](float& field, const char* shortKey, const char* longKey) {
    num(field, shortKey);
    num(field, longKey);
  };

  // Tested apart, because Dict::number accepts an absent key without complaint.
  for (const char* key : {"maxParticles", "particleLifespan"}) {
    if (!d.has(key)) {
      error = std::string("key ") + key + " is missing";
      return std::nullopt;
    }
  }
  // These go through num as floats and are converted after the checks; GL enum values such as
  // 0x0303 (771) are exact in a float.
  float maxParticles = 0, mode = 0, blendSrc = gl::ONE, blendDst = gl::ONE_MINUS_SRC_ALPHA, positionType = -1;
  num(maxParticles, "maxParticles");
  // An absent duration keeps the default of -1, which means endless.
  num(c.duration, "duration");
  num(mode, "emitterType");
  num(c.angle, "angle");
  num(c.angleVariance, "angleVariance");
  num(c.speed, "speed");
  num(c.speedVariance, "speedVariance");
  num(c.gravity.x, "gravityx");
  num(c.gravity.y, "gravityy");
  num(c.radialAcceleration, "radialAcceleration");
  numAlias(c.radialAccelerationVariance, "radialAccelVariance", "radialAccelerationVariance");
  num(c.tangentialAcceleration, "tangentialAcceleration");
  numAlias(c.tangentialAccelerationVariance, "tangentialAccelVariance", "tangentialAccelerationVariance");
  num(c.particleLifespan, "particleLifespan");
  num(c.particleLifespanVariance, "particleLifespanVariance");
  num(c.startSize, "startParticleSize");
  num(c.startSizeVariance, "startParticleSizeVariance");
  num(c.finishSize, "finishParticleSize");
  num(c.finishSizeVariance, "finishParticleSizeVariance");
  num(c.rotationStart, "rotationStart");
  num(c.rotationStartVariance, "rotationStartVariance");
  num(c.rotationEnd, "rotationEnd");
  num(c.rotationEndVariance, "rotationEndVariance");
  num(c.startColor.r, "startColorRed");
  num(c.startColor.g, "startColorGreen");
  num(c.startColor.b, "startColorBlue");
  num(c.startColor.a, "startColorAlpha");
  num(c.startColorVariance.r, "startColorVarianceRed");
  num(c.startColorVariance.g, "startColorVarianceGreen");
  num(c.startColorVariance.b, "startColorVarianceBlue");
  num(c.startColorVariance.a, "startColorVarianceAlpha");
  num(c.finishColor.r, "finishColorRed");
  num(c.finishColor.g, "finishColorGreen");
  num(c.finishColor.b, "finishColorBlue");
  num(c.finishColor.a, "finishColorAlpha");
  num(c.finishColorVariance.r, "finishColorVarianceRed");
  num(c.finishColorVariance.g, "finishColorVarianceGreen");
  num(c.finishColorVariance.b, "finishColorVarianceBlue");
  num(c.finishColorVariance.a, "finishColorVarianceAlpha");
  num(c.sourcePosition.x, "sourcePositionx");
  num(c.sourcePosition.y, "sourcePositiony");
  num(c.sourcePositionVariance.x, "sourcePositionVariancex");
  num(c.sourcePositionVariance.y, "sourcePositionVariancey");
  num(c.maxRadius, "maxRadius");
  num(c.maxRadiusVariance, "maxRadiusVariance");
  num(c.minRadius, "minRadius");
  num(c.minRadiusVariance, "minRadiusVariance");
  num(c.rotatePerSecond, "rotatePerSecond");
  num(c.rotatePerSecondVariance, "rotatePerSecondVariance");
  num(blendSrc, "blendFuncSource");
  num(blendDst, "blendFuncDestination");
  num(positionType, "positionType");
  if (!ok) return std::nullopt;

  // Tested before the conversion to int, so 0.5 is refused here and does not become 0.
  if (maxParticles < 1) {
    error = "maxParticles must be at least 1";
    return std::nullopt;
  }
  if (c.particleLifespan <= 0) {
    error = "particleLifespan must be above 0";
    return std::nullopt;
  }
  // The limit is compared as a float first, because converting a float too large for int is
  // undefined. 50000 becomes 20000, and 12.7 becomes 12.
  c.maxParticles = maxParticles > kMaxParticlesLimit ? kMaxParticlesLimit : static_cast<int>(maxParticles);
  // A value such as 0 or 2 gives gravity mode and is not treated as an error.
  c.mode = static_cast<int>(mode) == 1 ? ParticleConfig::Mode::RADIUS : ParticleConfig::Mode::GRAVITY;
  if (blendSrc < 0 || blendDst < 0) {
    error = "blend factors must not be negative";
    return std::nullopt;
  }
  c.blend = {static_cast<uint32_t>(blendSrc), static_cast<uint32_t>(blendDst)};
  // A number outside 0 to 2 is ignored and leaves -1, as if the key were absent.
  if (positionType >= 0 && positionType <= 2) c.positionType = static_cast<int>(positionType);
  c.textureFileName = d.string("textureFileName");
  c.textureImageData = d.string("textureImageData");
  return c;
}

bool decodeEmbeddedPicture(const std::string& base64, int& width, int& height, std::vector<uint32_t>& pixels,
                           std::string& error) {
  auto packed = decodeBase64(base64);
  // Text that decodes to no bytes at all fails here as well.
  if (!packed || packed->empty()) {
    error = "embedded picture is not valid base64";
    return false;
  }
  auto png = inflateAny(*packed, error);
  if (!png) return false;

  png_image image;
  // libpng's simplified API requires a zeroed structure with its version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png->data(), png->size())) {
    error = std::string("embedded picture is not a readable PNG: ") + image.message;
    return false;
  }
  // The header's size is checked before any pixel memory is allocated. At the largest accepted
  // size, 4096 by 4096, the buffer takes 64 MiB.
  if (image.width == 0 || image.height == 0 || image.width > kMaxPictureSide || image.height > kMaxPictureSide) {
    // A successful begin leaves libpng state attached to the image, so leaving before finish_read
    // must free it.
    png_image_free(&image);
    error = "embedded picture has an unusable size";
    return false;
  }
  image.format = PNG_FORMAT_BGRA;  // a8r8g8b8 in little-endian memory
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  std::vector<uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  if (!png_image_finish_read(&image, nullptr, out.data(), w * 4, nullptr)) {
    error = std::string("embedded picture is not a readable PNG: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // Files carry straight alpha; textures are premultiplied.
  for (uint32_t& p : out) {
    const uint32_t a = p >> 24;
    if (a == 255) continue;
    // Adding 127 rounds to the nearest value: channel 200 at alpha 128 gives 25727 / 255 = 100. No
    // channel can exceed alpha afterwards.
    auto mul = [a](uint32_t ch) { return (ch * a + 127) / 255; };
    p = (a << 24) | (mul((p >> 16) & 0xff) << 16) | (mul((p >> 8) & 0xff) << 8) | mul(p & 0xff);
  }
  width = w;
  height = h;
  pixels = std::move(out);
  return true;
}

}  // namespace engine
