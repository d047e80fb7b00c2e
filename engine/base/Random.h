#pragma once
// The game's random source. Uniform 32-bit values; a host or test seeds it for repeatable runs.
#include <cstdint>

namespace engine {
uint32_t arc4random();
void seedRandom(uint64_t seed);
}  // namespace engine
