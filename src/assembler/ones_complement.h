// The arithmetic of MACRO's expressions: 18-bit ones' complement, as the
// PDP-1's own adder does it, so that a source means what its writers
// computed on the machine.
#ifndef TAPEWISE_ASSEMBLER_ONES_COMPLEMENT_H
#define TAPEWISE_ASSEMBLER_ONES_COMPLEMENT_H

#include <cstdint>

namespace tapewise::ones_complement {

inline constexpr std::uint32_t kMinusZero = 0777777;

// -x: every bit turned over, so -0 is 777777.
constexpr std::uint32_t negate(std::uint32_t x) noexcept { return ~x & kMinusZero; }

// The carry out of bit 0 comes back in at bit 17.
constexpr std::uint32_t end_around(std::uint32_t sum) noexcept {
  return sum > kMinusZero ? (sum & kMinusZero) + 1 : sum;
}

// The machine's add never leaves -0 in the AC, not even for -0 + -0.
constexpr std::uint32_t add(std::uint32_t a, std::uint32_t b) noexcept {
  const std::uint32_t sum = end_around(a + b);
  return sum == kMinusZero ? 0 : sum;
}

// Its sub leaves -0 only for -0 minus +0; every other difference of equal
// values is +0.
constexpr std::uint32_t subtract(std::uint32_t a, std::uint32_t b) noexcept {
  if (a == kMinusZero && b == 0) return kMinusZero;
  const std::uint32_t sum = end_around(a + negate(b));
  return sum == kMinusZero ? 0 : sum;
}

static_assert(negate(020000) == 0757777);
static_assert(add(0640100, 0640400) == 0500501);  // sza sma: the carry comes round
static_assert(subtract(0730007, 04000) == 0724007);
static_assert(add(1, 0777776) == 0 && add(kMinusZero, kMinusZero) == 0);
static_assert(subtract(kMinusZero, 0) == kMinusZero && subtract(kMinusZero, kMinusZero) == 0);
static_assert(subtract(3, kMinusZero) == 3 && subtract(0777770, 7) == 0777761);

}  // namespace tapewise::ones_complement

#endif  // TAPEWISE_ASSEMBLER_ONES_COMPLEMENT_H
