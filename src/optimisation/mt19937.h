#pragma once
// Unit mt19937: the 32-bit Mersenne Twister MT19937 in its 2002 reference form (seeding from one
// value or from an array of keys). A plain object, independent of the shared generator.
#include <array>
#include <cstdint>
#include <vector>

namespace tarn {

class Tmt19937 {
  public:
    static constexpr int N = 624;

    // Never seeded: the first output seeds the state with 5489, as the reference does.
    Tmt19937();
    // init_genrand(s).
    explicit Tmt19937(std::uint32_t s);
    // The reference init_by_array with these keys (an empty array acts as the single key 0).
    explicit Tmt19937(const std::vector<std::uint32_t>& keys);

    void init_genrand(std::uint32_t s);
    // Seeds with 19650218 first when firsttime is set, then mixes in the keys.
    void init_by_ary(const std::uint32_t* keys, int count);

    std::uint32_t val32();
    // val32 shr 1: a non-negative 31-bit integer.
    std::int32_t val31();
    // [0, 1]
    double real1();
    // [0, 1)
    double real2();
    // (0, 1)
    double real3();
    // [0, 1) with 53-bit resolution, from two outputs.
    double res53();

  private:
    std::int16_t M = 397;
    std::int16_t mti = N + 1;
    std::array<std::uint32_t, N> Mt{};
    bool firsttime = true;
};

} // namespace tarn
