/*
 * Draws pacing pauses from a 64-bit Mersenne Twister seeded with eight std::random_device words.
 */
#include "core/pacing/random_source.h"

#include <array>

namespace dialer {

SystemRandomSource::SystemRandomSource() {
  std::random_device device;
  std::array<std::random_device::result_type, 8> seeds{};
  for (auto& seed : seeds) seed = device();
  std::seed_seq sequence(seeds.begin(), seeds.end());
  engine_.seed(sequence);
}

int SystemRandomSource::UniformInt(int lo, int hi) {
  // uniform_int_distribution needs lo not above hi, so lo is returned without drawing.
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi)(engine_);
}

}  // namespace dialer
