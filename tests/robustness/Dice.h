#pragma once
#include <cstdint>
#include <random>
#include <vector>

// The generators' source of choices: the same seed gives the same description.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  std::uint32_t Below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(engine_); }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(static_cast<std::uint32_t>(from.size()))];
  }

 private:
  std::mt19937 engine_;
};
