// Text to tape and tape to text with AVX2, 64 bytes at a time.
//
// Both directions have the same shape. The case that holds at each byte is
// worked out for 64 bytes at a time on bit masks (see case_after). The
// characters or frames of 32 bytes are looked up at once, in both cases,
// with byte shuffles over the tables. Then the bytes that give nothing are
// squeezed out (see compact), or the encoder's shift frames put in (see
// expand), with one more shuffle for every eight bytes. Whatever is left
// over at the end of a piece, less than 64 bytes, goes through the plain
// loop, which carries the case on.
#include "text_tape/avx2.h"

#if TAPEWISE_HAVE_AVX2

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "text_tape/block_tables.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"

namespace tapewise {

using block::case_after;
using block::kCharacters;
using block::kExpand;
using block::kFrames;
using block::kGather;
using block::kGatherSecond;
using block::kUpperCaseFlag;
using block::needs_shift;

namespace {

constexpr std::size_t kBlock = 64;

// Writes the bytes of x whose bit is set in keep, in order, and returns
// the end; stores up to 8 bytes past it.
static_assert(kAvx2OverStore >= 8);
TAPEWISE_TARGET_AVX2 inline unsigned char* compact(__m256i x, std::uint32_t keep,
                                                   unsigned char* out) {
  for (int lane = 0; lane < 2; ++lane) {
    const __m128i half = lane == 0 ? _mm256_castsi256_si128(x) : _mm256_extracti128_si256(x, 1);
    const unsigned low = keep & 0xFF;
    const unsigned high = keep >> 8 & 0xFF;
    const __m128i gather = _mm_set_epi64x(static_cast<long long>(kGatherSecond[high]),
                                          static_cast<long long>(kGather[low]));
    const __m128i packed = _mm_shuffle_epi8(half, gather);
    // Eight bytes each, at any alignment: _mm_storel_epi64 stores through
    // an unaligned type.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), packed);
    out += __builtin_popcount(low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_unpackhi_epi64(packed, packed));
    out += __builtin_popcount(high);
    keep >>= 16;
  }
  return out;
}

TAPEWISE_TARGET_AVX2 inline unsigned char* compact_nonzero(__m256i x, unsigned char* out) {
  const auto zero = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())));
  return compact(x, ~zero, out);
}

// Writes the 16 bytes of frames, each after its byte of shifts where its
// bit is set in shifted, and returns the end: two 16-byte stores, each
// followed by at least 8 bytes, so it stores up to 8 bytes past it.
TAPEWISE_TARGET_AVX2 inline unsigned char* expand(__m128i frames, __m128i shifts,
                                                  std::uint32_t shifted, unsigned char* out) {
  const __m128i low = _mm_unpacklo_epi64(frames, shifts);
  const __m128i high = _mm_unpackhi_epi64(frames, shifts);
  const unsigned first = shifted & 0xFF;
  const unsigned second = shifted >> 8 & 0xFF;
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(low,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpand[first].data()))));
  out += 8 + __builtin_popcount(first);
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(high,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(kExpand[second].data()))));
  return out + 8 + __builtin_popcount(second);
}

// One byte of 0xFF for each set bit of a 32-bit mask, 0 for each clear one.
TAPEWISE_TARGET_AVX2 inline __m256i bytes_of(std::uint32_t mask) {
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)),
                          _mm256_setr_epi64x(0x0000000000000000, 0x0101010101010101,
                                             0x0202020202020202, 0x0303030303030303));
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

TAPEWISE_TARGET_AVX2 inline __m256i splat(unsigned char byte) {
  return _mm256_set1_epi8(static_cast<char>(byte));
}

TAPEWISE_TARGET_AVX2 inline std::uint32_t mask_of(__m256i bytes) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// A table of 16 * N bytes, each 16 in both halves of a register, ready for
// byte shuffles.
//
// A shuffle looks up 16 entries by the low four bits of each byte, so a
// lookup in 64 or 128 entries looks up every part of 16 and blends the
// answers by the index's higher bits, each moved up to bit 7, which is
// the bit blendv reads: bit 4 picks the odd part of a pair, bit 5 the
// second pair of four parts, bit 6 the second four of eight. Byte "e",
// 0x65 = 0b110'0101, in the encoder's table of 128:
//
//   bits 0-3  0101  entry 5 of each part
//   bit 4     0     parts 0, 2, 4, 6
//   bit 5     1     parts 2, 6
//   bit 6     1     part 6: entry 16 * 6 + 5 = 0x65
//
// Each bit is moved up by a shift of 16-bit lanes, as AVX2 has no shift of
// bytes: shifted left by 3 (or 2, or 1), a byte's bit 4 (or 5, or 6) lands
// in its bit 7, and what crosses from the low byte of a lane into the high
// one lands in bits 0-2 there, which blendv does not read. A byte with bit
// 7 set gives 0 from every shuffle, so from the blend of any of them.
template <std::size_t N>
struct ShuffleTable {
  __m256i part[N];
  TAPEWISE_TARGET_AVX2 explicit ShuffleTable(const std::array<unsigned char, 16 * N>& bytes) {
    for (std::size_t i = 0; i < N; ++i) {
      part[i] = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 16 * i)));
    }
  }
  // Looks up the low six (N = 4) or seven (N = 8) bits of each byte; bytes
  // with bit 7 set give 0.
  TAPEWISE_TARGET_AVX2 __m256i operator[](__m256i index) const {
    const __m256i bit4 = _mm256_slli_epi16(index, 3);  // each byte's bit 4 in its bit 7
    const __m256i bit5 = _mm256_slli_epi16(index, 2);
    const __m256i low = _mm256_blendv_epi8(pick(0, index, bit4), pick(2, index, bit4), bit5);
    if constexpr (N == 4) {
      return low;
    } else {
      const __m256i high = _mm256_blendv_epi8(pick(4, index, bit4), pick(6, index, bit4), bit5);
      return _mm256_blendv_epi8(low, high, _mm256_slli_epi16(index, 1));
    }
  }
  // Parts i and i + 1 looked up, the one picked by each byte's bit 4.
  TAPEWISE_TARGET_AVX2 __m256i pick(std::size_t i, __m256i index, __m256i bit4) const {
    return _mm256_blendv_epi8(_mm256_shuffle_epi8(part[i], index),
                              _mm256_shuffle_epi8(part[i + 1], index), bit4);
  }
};
static_assert(kFrames[0x65] == 0xB5, "\"e\", looked up above, is code 065, punched as 0xB5");

}  // namespace

// Counts the frames of a block that were dropped, by reason: rare on a tape
// in good order, and out of the loop's way.
[[gnu::noinline]] TAPEWISE_TARGET_AVX2 void count_dropped(const __m256i (&frames)[2],
                                                          const __m256i (&entries)[2],
                                                          std::uint64_t dropped,
                                                          DecodeTally& counted) {
  std::uint64_t blank = 0;
  std::uint64_t wrong_hole = 0;
  std::uint64_t bit6 = 0;
  for (std::size_t half = 0; half < 2; ++half) {
    const __m256i frame = frames[half];
    const auto shift = static_cast<unsigned>(32 * half);
    blank |= std::uint64_t{mask_of(_mm256_cmpeq_epi8(frame, _mm256_setzero_si256()))} << shift;
    wrong_hole |= std::uint64_t{mask_of(_mm256_xor_si256(entries[half], frame))} << shift;
    bit6 |= std::uint64_t{mask_of(_mm256_slli_epi16(frame, 1))} << shift;
  }
  add_dropped(counted, dropped, blank, wrong_hole, bit6);
}

// What decode_plain writes, 64 frames at a time; a rest of fewer goes
// through decode_plain itself, which carries the case on.
TAPEWISE_TARGET_AVX2 unsigned char* decode_avx2(std::span<const unsigned char> tape, Case& state,
                                                unsigned char* out, DecodeTally& tally) {
  const ShuffleTable<4> lower_of(kCharacters[0]);
  const ShuffleTable<4> upper_of(kCharacters[1]);
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  DecodeTally counted;
  std::size_t at = 0;
  std::uint64_t returns = 0;
  std::uint64_t closings = 0;
  for (; at + kBlock <= tape.size(); at += kBlock) {
    __m256i frames[2];
    std::uint64_t ups = 0;
    std::uint64_t downs = 0;
    for (std::size_t half = 0; half < 2; ++half) {
      frames[half] =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tape.data() + at + 32 * half));
      const auto shift = static_cast<unsigned>(32 * half);
      ups |= std::uint64_t{mask_of(_mm256_cmpeq_epi8(frames[half], splat(kUpperShift)))} << shift;
      downs |= std::uint64_t{mask_of(_mm256_cmpeq_epi8(frames[half], splat(kLowerShift)))} << shift;
    }
    const std::uint64_t in_upper = case_after(ups, downs, carry);
    carry = in_upper >> 63;
    __m256i entries[2];
    std::uint64_t dropped = 0;
    for (std::size_t half = 0; half < 2; ++half) {
      const __m256i frame = frames[half];
      const __m256i code = _mm256_and_si256(frame, _mm256_set1_epi8(kCodeMask));
      entries[half] =
          _mm256_blendv_epi8(lower_of[code], upper_of[code],
                             bytes_of(static_cast<std::uint32_t>(in_upper >> (32 * half))));
      // Bit 7 set where the parity hole is wrong or bit 6 is punched.
      const __m256i bad =
          _mm256_or_si256(_mm256_xor_si256(entries[half], frame), _mm256_slli_epi16(frame, 1));
      const __m256i character = _mm256_blendv_epi8(
          _mm256_and_si256(entries[half], _mm256_set1_epi8(0x7F)), _mm256_setzero_si256(), bad);
      const std::uint32_t none = mask_of(_mm256_cmpeq_epi8(character, _mm256_setzero_si256()));
      out = compact(character, ~none, out);
      dropped |= std::uint64_t{none} << (32 * half);
      returns += __builtin_popcount(mask_of(_mm256_cmpeq_epi8(character, splat('\n'))));
      closings += __builtin_popcount(mask_of(_mm256_cmpeq_epi8(character, splat('@'))));
    }
    dropped &= ~(ups | downs);
    if (dropped != 0) [[unlikely]] {
      count_dropped(frames, entries, dropped, counted);
    }
  }
  counted.carriage_return_frames += returns;
  counted.closing_frames += closings;
  state = carry != 0 ? Case::kUpper : Case::kLower;
  add(tally, counted);
  return decode_plain(tape.subspan(at), state, out, tally);
}

// What encode_plain writes, 64 bytes at a time; a rest of fewer goes
// through encode_plain itself, which carries the case on.
TAPEWISE_TARGET_AVX2 unsigned char* encode_avx2(std::span<const unsigned char> text, Case& state,
                                                unsigned char* out, std::uint64_t& shift_frames) {
  const ShuffleTable<8> frame_of(kFrames);
  const __m256i case_bit = _mm256_set1_epi8(kUpperCaseFlag);
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  std::uint64_t shifts_punched = 0;  // counted here, where stores through out cannot touch it
  std::size_t at = 0;
  for (; at + kBlock <= text.size(); at += kBlock) {
    __m256i frames[2];
    __m256i shifts[2];  // the shift each byte would need: up for upper case, else down
    std::uint64_t ups = 0;
    std::uint64_t downs = 0;
    std::uint64_t dropped = 0;
    for (std::size_t half = 0; half < 2; ++half) {
      const __m256i byte =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at + 32 * half));
      const __m256i entry = frame_of[byte];
      const __m256i caseless =
          _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(byte, _mm256_set1_epi8(' ')),
                                          _mm256_cmpeq_epi8(byte, _mm256_set1_epi8('\t'))),
                          _mm256_cmpeq_epi8(byte, _mm256_set1_epi8('\n')));
      const __m256i is_upper = _mm256_cmpeq_epi8(_mm256_and_si256(entry, case_bit), case_bit);
      const __m256i none = _mm256_cmpeq_epi8(entry, _mm256_setzero_si256());
      const auto shift = static_cast<unsigned>(32 * half);
      ups |= std::uint64_t{mask_of(is_upper)} << shift;
      downs |= std::uint64_t{~mask_of(_mm256_or_si256(_mm256_or_si256(is_upper, none), caseless))}
               << shift;
      dropped |= std::uint64_t{mask_of(none)} << shift;
      frames[half] = _mm256_andnot_si256(case_bit, entry);
      shifts[half] = _mm256_blendv_epi8(_mm256_set1_epi8(static_cast<char>(kLowerShift)),
                                        _mm256_set1_epi8(static_cast<char>(kUpperShift)), is_upper);
    }
    const std::uint64_t shifted = needs_shift(ups, downs, carry);
    shifts_punched += __builtin_popcountll(shifted);
    for (std::size_t half = 0; half < 2; ++half) {
      const auto shifted_here = static_cast<std::uint32_t>(shifted >> (32 * half));
      if (dropped == 0) {
        // Text as it usually is: a frame for every byte, a shift before some.
        out = expand(_mm256_castsi256_si128(frames[half]), _mm256_castsi256_si128(shifts[half]),
                     shifted_here & 0xFFFF, out);
        out = expand(_mm256_extracti128_si256(frames[half], 1),
                     _mm256_extracti128_si256(shifts[half], 1), shifted_here >> 16, out);
      } else {
        // Each byte's shift, if any, then its frame, if any: pairs that the
        // unpacks lay out for bytes 0-7 and 16-23, then 8-15 and 24-31.
        const __m256i shifts_wanted = _mm256_and_si256(shifts[half], bytes_of(shifted_here));
        const __m256i first = _mm256_unpacklo_epi8(shifts_wanted, frames[half]);
        const __m256i second = _mm256_unpackhi_epi8(shifts_wanted, frames[half]);
        out = compact_nonzero(_mm256_permute2x128_si256(first, second, 0x20), out);
        out = compact_nonzero(_mm256_permute2x128_si256(first, second, 0x31), out);
      }
    }
  }
  state = carry != 0 ? Case::kUpper : Case::kLower;
  shift_frames += shifts_punched;
  return encode_plain(text.subspan(at), state, out, shift_frames);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_AVX2
