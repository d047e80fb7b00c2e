/*
 * One Mersenne Twister serves all callers, seeded from random_device until seedRandom restarts its
 * sequence.
 */
#include "engine/base/Random.h"

#include <random>

namespace engine {
namespace {
std::mt19937& generator() {
  static std::mt19937 g(std::random_device{}());
  return g;
}
}  // namespace

uint32_t arc4random() { return static_cast<uint32_t>(generator()()); }
void seedRandom(uint64_t seed) { generator().seed(static_cast<std::mt19937::result_type>(seed)); }
}  // namespace engine
