#include "optimisation/mt19937.h"

namespace tarn {

namespace {
constexpr std::uint32_t MATRIX_A = 0x9908B0DFu;
constexpr std::uint32_t UPPER_MASK = 0x80000000u;
constexpr std::uint32_t LOWER_MASK = 0x7FFFFFFFu;
} // namespace

Tmt19937::Tmt19937() = default;

Tmt19937::Tmt19937(std::uint32_t s) {
    M = 397;
    firsttime = true;
    init_genrand(s);
}

Tmt19937::Tmt19937(const std::vector<std::uint32_t>& keys) : Tmt19937(19650218u) {
    firsttime = false;
    init_by_ary(keys.data(), static_cast<int>(keys.size()));
    firsttime = true;
}

void Tmt19937::init_genrand(std::uint32_t s) {
    Mt[0] = s;
    for (int i = 1; i < N; ++i)
        Mt[i] = 1812433253u * (Mt[i - 1] ^ (Mt[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
    mti = N;
}

void Tmt19937::init_by_ary(const std::uint32_t* keys, int count) {
    if (firsttime)
        init_genrand(19650218u);
    int i = 1, j = 0;
    for (int k = (N > count ? N : count); k > 0; --k) {
        // An empty key array mixes in the single key 0.
        const std::uint32_t key = count > 0 ? keys[j] : 0u;
        Mt[i] = (Mt[i] ^ ((Mt[i - 1] ^ (Mt[i - 1] >> 30)) * 1664525u)) + key + static_cast<std::uint32_t>(j);
        ++i;
        ++j;
        if (i >= N) {
            Mt[0] = Mt[N - 1];
            i = 1;
        }
        if (j >= count)
            j = 0;
    }
    for (int k = N - 1; k > 0; --k) {
        Mt[i] = (Mt[i] ^ ((Mt[i - 1] ^ (Mt[i - 1] >> 30)) * 1566083941u)) - static_cast<std::uint32_t>(i);
        ++i;
        if (i >= N) {
            Mt[0] = Mt[N - 1];
            i = 1;
        }
    }
    Mt[0] = 0x80000000u;
    mti = N;
}

std::uint32_t Tmt19937::val32() {
    if (mti >= N) {
        if (mti == N + 1)
            init_genrand(5489u);
        int kk = 0;
        for (; kk < N - M; ++kk) {
            const std::uint32_t y = (Mt[kk] & UPPER_MASK) | (Mt[kk + 1] & LOWER_MASK);
            Mt[kk] = Mt[kk + M] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        }
        for (; kk < N - 1; ++kk) {
            const std::uint32_t y = (Mt[kk] & UPPER_MASK) | (Mt[kk + 1] & LOWER_MASK);
            Mt[kk] = Mt[kk + (M - N)] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        }
        const std::uint32_t y = (Mt[N - 1] & UPPER_MASK) | (Mt[0] & LOWER_MASK);
        Mt[N - 1] = Mt[M - 1] ^ (y >> 1) ^ ((y & 1u) ? MATRIX_A : 0u);
        mti = 0;
    }
    std::uint32_t y = Mt[mti++];
    y ^= (y >> 11);
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= (y >> 18);
    return y;
}

std::int32_t Tmt19937::val31() {
    return static_cast<std::int32_t>(val32() >> 1);
}

double Tmt19937::real1() {
    return val32() * (1.0 / 4294967295.0);
}

double Tmt19937::real2() {
    return val32() * (1.0 / 4294967296.0);
}

double Tmt19937::real3() {
    return (static_cast<double>(val32()) + 0.5) * (1.0 / 4294967296.0);
}

double Tmt19937::res53() {
    const std::uint32_t a = val32() >> 5;
    const std::uint32_t b = val32() >> 6;
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

} // namespace tarn
