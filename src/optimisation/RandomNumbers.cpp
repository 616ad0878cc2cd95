#include "optimisation/RandomNumbers.h"

#include <chrono>
#include <cmath>
#include <random>

namespace tarn {

namespace {

std::uint64_t ClockSeed() {
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    // splitmix64 finaliser: nearby clock values give unrelated seeds.
    std::uint64_t z = static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(wall) << 1);
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The generator a scope installed on this thread; null: the thread's own.
thread_local TRandomGenerator* tCurrent = nullptr;

TRandomGenerator& ThreadOwn() {
    thread_local TRandomGenerator own;
    return own;
}

} // namespace

TRandomGenerator::TRandomGenerator() : FEngine(ClockSeed()) {}

TRandomGenerator::TRandomGenerator(std::uint64_t seed) : FEngine(seed), FFixedSeed(true) {}

void TRandomGenerator::Seed(std::uint64_t seed) {
    FEngine.seed(seed);
    FFixedSeed = true;
}

void TRandomGenerator::Randomize() {
    FEngine.seed(FFixedSeed ? FEngine() : ClockSeed());
}

TRandomGenerator& CurrentRandom() {
    return tCurrent ? *tCurrent : ThreadOwn();
}

TRandomScope::TRandomScope(TRandomGenerator& generator) : FPrevious(tCurrent) {
    tCurrent = &generator;
}

TRandomScope::~TRandomScope() {
    tCurrent = FPrevious;
}

std::uint64_t DeriveSeed(std::uint64_t runSeed, std::uint64_t index) {
    // Two rounds of the splitmix64 finaliser over the seed and the index.
    auto mix = [](std::uint64_t z) {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    return mix(mix(runSeed) ^ index);
}

std::uint64_t Fnv1a64(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

void SeedRandom(std::uint64_t seed) {
    CurrentRandom().Seed(seed);
}

void Randomize() {
    CurrentRandom().Randomize();
}

std::uint64_t RandomBits64() {
    return CurrentRandom().Bits64();
}

double RandomUniform() {
    // The top 53 bits scaled by 2^-53: exactly representable, never 1.
    return static_cast<double>(RandomBits64() >> 11) * 0x1.0p-53;
}

int RandomInt(int n) {
    if (n <= 0)
        return 0;
    // The high 32 bits scaled into [0, n) by a multiply and shift: always below n.
    const std::uint64_t r = RandomBits64() >> 32;
    return static_cast<int>((r * static_cast<std::uint64_t>(n)) >> 32);
}

int RandomRange(int a, int b) {
    const int lo = a < b ? a : b;
    const int hi = a < b ? b : a;
    // Widened: the span of two ints may not fit in an int.
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo;
    if (span <= 0)
        return lo;
    const std::uint64_t r = RandomBits64() >> 32;
    return static_cast<int>(lo + static_cast<std::int64_t>((r * static_cast<std::uint64_t>(span)) >> 32));
}

double RandomNormal(double m, double s) {
    double u1, S;
    do {
        u1 = 2.0 * RandomUniform() - 1.0;
        const double u2 = 2.0 * RandomUniform() - 1.0;
        S = u1 * u1 + u2 * u2;
        // S = 0 would divide zero by zero; it is rejected like a point outside the circle.
    } while (S >= 1.0 || S == 0.0);
    return m + s * u1 * std::sqrt(-2.0 * std::log(S) / S);
}

double randCauchyLike() {
    double x, y;
    do {
        x = 2.0 * RandomUniform() - 1.0;
        y = RandomUniform();
    } while (x * x + y * y <= 1.0);
    return x / y;
}

} // namespace tarn
