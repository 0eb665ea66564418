// Chance for pacing: the pause after each call is drawn, so that a SIM does
// not dial at machine-regular intervals. Tests replace it.
#pragma once

#include <cstdint>
#include <random>

namespace dialer {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A whole number drawn evenly from [lo, hi]; lo when hi < lo.
  virtual int UniformInt(int lo, int hi) = 0;
};

class SystemRandomSource : public RandomSource {
 public:
  // Seeded from std::random_device: two programs started in the same second
  // must not pause alike.
  SystemRandomSource();
  int UniformInt(int lo, int hi) override;
  // Walks of the real program make the same pauses each run.
  void Seed(std::uint64_t seed) { engine_.seed(seed); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace dialer
