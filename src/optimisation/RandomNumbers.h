#pragma once
// The shared uniform generator and the deviates every solver draws from.
//
// One process-wide 64-bit generator, seeded from the clock at start-up, without locking: all draws
// happen on the thread that runs the optimisation. Tests and reproducible command-line runs seed it
// explicitly with SeedRandom.
#include <cstdint>

namespace tarn {

// Seeds the shared generator with a fixed value: every later draw sequence is reproducible, and so is
// a solver's Randomize().
void SeedRandom(std::uint64_t seed);
// Re-seeds the shared generator. From the clock, unless SeedRandom fixed the seed: then the new seed is
// drawn from the generator itself, so a seeded run stays reproducible.
void Randomize();

// The next raw 64 bits of the shared generator.
std::uint64_t RandomBits64();
// U: uniform in [0, 1), 53-bit resolution. Every call is a separate draw.
double RandomUniform();
// Uniform integer k with 0 <= k <= n - 1; 0 when n <= 0.
int RandomInt(int n);
// Uniform integer k with min(a, b) <= k <= max(a, b) - 1: the upper bound is excluded, so
// RandomRange(0, n - 1) lies in 0 .. n - 2; RandomRange(a, a) is a.
int RandomRange(int a, int b);
// N(m, s): normal deviate by the polar method (two or more uniform draws; the second coordinate is
// discarded).
double RandomNormal(double m, double s);
// The heavy-tailed symmetric ratio x / y of a point (x, y), x in [-1, 1), y in [0, 1), accepted only
// outside the unit circle; its magnitude is at least sqrt(1 - y^2) / y.
double randCauchyLike();

} // namespace tarn
