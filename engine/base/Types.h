#pragma once
// Colours, blend factor pairs (GL enum values) and the resolution policy.
#include <cstdint>

namespace engine {

struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  constexpr bool operator==(const Color3B&) const = default;
  static constexpr Color3B white() { return {255, 255, 255}; }
};

struct Color4B {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Color4B&) const = default;
};

struct Color4F {
  float r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Color4F&) const = default;
};

// GL blend factors by their GL enum values, so particle descriptions can carry them as numbers.
namespace gl {
constexpr uint32_t ZERO = 0;
constexpr uint32_t ONE = 1;
constexpr uint32_t SRC_COLOR = 0x0300;
constexpr uint32_t ONE_MINUS_SRC_COLOR = 0x0301;
constexpr uint32_t SRC_ALPHA = 0x0302;
constexpr uint32_t ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr uint32_t DST_ALPHA = 0x0304;
constexpr uint32_t ONE_MINUS_DST_ALPHA = 0x0305;
constexpr uint32_t DST_COLOR = 0x0306;
constexpr uint32_t ONE_MINUS_DST_COLOR = 0x0307;
}  // namespace gl

struct BlendFunc {
  uint32_t src = gl::ONE;
  uint32_t dst = gl::ONE_MINUS_SRC_ALPHA;
  constexpr bool operator==(const BlendFunc&) const = default;
  // Pictures are premultiplied, so the default draws over.
  static constexpr BlendFunc alphaPremultiplied() { return {gl::ONE, gl::ONE_MINUS_SRC_ALPHA}; }
  static constexpr BlendFunc alphaNonPremultiplied() { return {gl::SRC_ALPHA, gl::ONE_MINUS_SRC_ALPHA}; }
  static constexpr BlendFunc additive() { return {gl::SRC_ALPHA, gl::ONE}; }
};

enum class ResolutionPolicy { SHOW_ALL, EXACT_FIT, NO_BORDER };

}  // namespace engine
