#pragma once
// The uniform generator of a run and the deviates every solver draws from.
//
// A generator belongs to a run: TRandomGenerator is a plain object (a 64-bit Mersenne Twister and
// whether its seed was fixed), and TRandomScope makes one the current generator of the calling thread
// while a run lasts. The free functions below draw from the current generator of the calling thread:
// the one a scope installed, else the thread's own, seeded from the clock when the thread first draws.
// No generator is shared between threads, so runs on several threads at once never disturb each other,
// and a run seeded with the same value gives the same draws whichever thread makes it.
//
// A seeded fit (FitCurve) seeds the calling thread's current generator, so the same seed gives the
// same fit on any thread. A set of runs that must not depend on how it is spread over threads (batch
// fits, bootstrap replicates) seeds each run with DeriveSeed from the user's seed and the run's identity.
#include <cstdint>
#include <random>
#include <string_view>

namespace tarn {

class TRandomGenerator {
  public:
    // Seeded from the clock.
    TRandomGenerator();
    // Seeded with a fixed value: the draws are reproducible.
    explicit TRandomGenerator(std::uint64_t seed);

    // Fixes the seed: every later draw sequence is reproducible, and so is Randomize().
    void Seed(std::uint64_t seed);
    // Re-seeds. From the clock, unless Seed fixed the seed: then the new seed is drawn from the
    // generator itself, so a seeded run stays reproducible.
    void Randomize();
    // The next raw 64 bits.
    std::uint64_t Bits64() { return FEngine(); }

  private:
    std::mt19937_64 FEngine;
    bool FFixedSeed = false;
};

// The calling thread's current generator.
TRandomGenerator& CurrentRandom();

// Makes a generator the calling thread's current one until the scope ends (scopes nest; the previous
// one comes back). The generator must outlive the scope.
class TRandomScope {
  public:
    explicit TRandomScope(TRandomGenerator& generator);
    ~TRandomScope();
    TRandomScope(const TRandomScope&) = delete;
    TRandomScope& operator=(const TRandomScope&) = delete;

  private:
    TRandomGenerator* FPrevious;
};

// The seed of one run of a set seeded with runSeed: a splitmix64 mix of the two, so neighbouring
// indices give unrelated streams. The same pair always gives the same seed.
std::uint64_t DeriveSeed(std::uint64_t runSeed, std::uint64_t index);
// FNV-1a (64 bits) of the text: a stable number for a run named by text (a station's name).
std::uint64_t Fnv1a64(std::string_view text);

// Seeds the calling thread's current generator with a fixed value (TRandomGenerator::Seed).
void SeedRandom(std::uint64_t seed);
// Re-seeds the calling thread's current generator (TRandomGenerator::Randomize).
void Randomize();

// The next raw 64 bits of the current generator.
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
