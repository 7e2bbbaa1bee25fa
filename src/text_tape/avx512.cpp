// Text to tape and tape to text with AVX-512, 64 bytes at a time.
//
// They follow the block loops (block_loop.h), with three instructions that
// each do the work of many there: vpermb looks a whole 64-entry code table
// up at once (vpermi2b a 128-entry one), vpcompressb squeezes out the bytes
// that give nothing, and the case masks are AVX-512's own mask registers.
// Whatever is left over at the end of a piece, less than 64 bytes, goes
// through the plain loop, which carries the case on.
//
// They are not the block loops themselves, as the steps fall differently:
// the encoder needs no expand path, pairing every byte's shift with its
// frame by bit deposit and squeezing the pairs in one vpcompressb; and the
// decoder counts line ends and closing frames in bytes of a register, over
// stretches of blocks, since a mask moved out for popcount costs more.
#include "text_tape/kernels.h"

#if TAPEWISE_HAVE_AVX512

// g++ 12 takes the undefined register that its unmasked AVX-512 intrinsics
// start from for a read of an uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "text_tape/block_tables.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"

namespace tapewise {

using block::case_after;
using block::kCharacters;
using block::kFrames;
using block::kUpperCaseFlag;
using block::needs_shift;

namespace {

constexpr std::size_t kBlock = 64;

// Stores the bytes of x whose bit is set in keep, in order, and returns
// their end; the rest of the 64 bytes stored is past it.
static_assert(kAvx512OverStore >= kBlock);
TAPEWISE_TARGET_AVX512 inline unsigned char* compress(__m512i x, __mmask64 keep,
                                                      unsigned char* out) {
  // Squeezed in the register and stored whole: vpcompressb straight to
  // memory is many times slower on some processors.
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, x));
  return out + _mm_popcnt_u64(keep);
}

TAPEWISE_TARGET_AVX512 inline __m512i splat(unsigned char byte) {
  return _mm512_set1_epi8(static_cast<char>(byte));
}

// The indexes that lay byte i of a (the shifts) before byte i of b (the
// frames), as a[i], b[i], for the 32 bytes of one half of a block.
template <std::size_t kHalf>
constexpr auto kShiftThenFrame = [] {
  std::array<unsigned char, 64> index{};
  for (std::size_t i = 0; i < 32; ++i) {
    index[2 * i] = static_cast<unsigned char>(32 * kHalf + i);
    index[2 * i + 1] = static_cast<unsigned char>(64 + 32 * kHalf + i);  // bit 6 picks b
  }
  return index;
}();

// Line ends and closing frames are counted among the frames kept, each of
// which is exactly its code's frame, in the two halves of a byte for each
// place in a block: this table gives 1 for the carriage return's code and
// 16 for the closing frame's, and the halves are added up before one could
// overflow. A mask moved out to a register for popcount would cost a
// block more than the decoding itself gains from a vpermb here.
constexpr std::size_t kMostInANibble = 15;
constexpr auto kNoted = [] {
  std::array<unsigned char, 64> table{};
  table[kCarriageReturn & kCodeMask] = 1;
  table[kClosingFrame & kCodeMask] = 16;
  return table;
}();

// Counts the frames of a block that were dropped, by reason: rare on a tape
// in good order, and out of the loop's way.
[[gnu::noinline]] TAPEWISE_TARGET_AVX512 void count_dropped(__m512i frame, __m512i entry,
                                                            std::uint64_t dropped,
                                                            DecodeTally& counted) {
  const std::uint64_t wrong_hole = _mm512_movepi8_mask(_mm512_xor_si512(entry, frame));
  const std::uint64_t bit6 = _mm512_test_epi8_mask(frame, splat(kUnpunched));
  add_dropped(counted, dropped, _mm512_testn_epi8_mask(frame, frame), wrong_hole, bit6);
}

// The bits of a 32-bit mask spread to the even (or odd) bits of 64.
constexpr std::uint64_t kEvenBits = 0x5555555555555555;
constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAA;

}  // namespace

// What decode_plain writes, 64 frames at a time; a rest of fewer goes
// through decode_plain itself, which carries the case on.
TAPEWISE_TARGET_AVX512 unsigned char* decode_avx512(std::span<const unsigned char> tape,
                                                    Case& state, unsigned char* out,
                                                    DecodeTally& tally) {
  const __m512i lower_of = _mm512_loadu_si512(kCharacters[0].data());
  const __m512i upper_of = _mm512_loadu_si512(kCharacters[1].data());
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  DecodeTally counted;
  std::size_t at = 0;
  const __m512i noted = _mm512_loadu_si512(kNoted.data());
  __m512i returns = _mm512_setzero_si512();  // in eight sums
  __m512i closings = _mm512_setzero_si512();
  while (at + kBlock <= tape.size()) {
    const std::size_t stretch_end = at + std::min(tape.size() - at, kMostInANibble * kBlock);
    __m512i notes = _mm512_setzero_si512();
    for (; at + kBlock <= stretch_end; at += kBlock) {
      const __m512i frame = _mm512_loadu_si512(tape.data() + at);
      const __mmask64 ups = _mm512_cmpeq_epi8_mask(frame, splat(kUpperShift));
      const __mmask64 downs = _mm512_cmpeq_epi8_mask(frame, splat(kLowerShift));
      const std::uint64_t in_upper = case_after(ups, downs, carry);
      carry = in_upper >> 63;
      // vpermb reads the low six bits of each frame: its code.
      const __m512i entry = _mm512_mask_permutexvar_epi8(_mm512_permutexvar_epi8(frame, lower_of),
                                                         in_upper, frame, upper_of);
      // Kept where the parity hole is right, bit 6 is not punched and the
      // code has a character in this case.
      const __mmask64 good = ~_mm512_movepi8_mask(_mm512_xor_si512(entry, frame)) &
                             _mm512_testn_epi8_mask(frame, splat(kUnpunched));
      const __mmask64 keep = _mm512_mask_test_epi8_mask(good, entry, splat(0x7F));
      out = compress(_mm512_and_si512(entry, splat(0x7F)), keep, out);
      notes = _mm512_add_epi8(notes, _mm512_maskz_permutexvar_epi8(keep, frame, noted));
      const std::uint64_t dropped = ~(keep | ups | downs);
      if (dropped != 0) [[unlikely]] {
        count_dropped(frame, entry, dropped, counted);
      }
    }
    returns = _mm512_add_epi64(
        returns, _mm512_sad_epu8(_mm512_and_si512(notes, splat(0x0F)), _mm512_setzero_si512()));
    closings = _mm512_add_epi64(
        closings, _mm512_sad_epu8(_mm512_and_si512(_mm512_srli_epi16(notes, 4), splat(0x0F)),
                                  _mm512_setzero_si512()));
  }
  counted.carriage_return_frames += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(returns));
  counted.closing_frames += static_cast<std::uint64_t>(_mm512_reduce_add_epi64(closings));
  state = carry != 0 ? Case::kUpper : Case::kLower;
  add(tally, counted);
  return decode_plain(tape.subspan(at), state, out, tally);
}

// What encode_plain writes, 64 bytes at a time; a rest of fewer goes
// through encode_plain itself, which carries the case on.
TAPEWISE_TARGET_AVX512 unsigned char* encode_avx512(std::span<const unsigned char> text,
                                                    Case& state, unsigned char* out,
                                                    std::uint64_t& shift_frames) {
  const __m512i low_half = _mm512_loadu_si512(kFrames.data());
  const __m512i high_half = _mm512_loadu_si512(kFrames.data() + 64);
  const __m512i shift_then_frame[2] = {_mm512_loadu_si512(kShiftThenFrame<0>.data()),
                                       _mm512_loadu_si512(kShiftThenFrame<1>.data())};
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  std::uint64_t shifts_punched = 0;  // counted here, where stores through out cannot touch it
  std::size_t at = 0;
  for (; at + kBlock <= text.size(); at += kBlock) {
    const __m512i byte = _mm512_loadu_si512(text.data() + at);
    // vpermi2b reads the low seven bits; bytes from 0x80 up have no code.
    const __m512i entry =
        _mm512_maskz_permutex2var_epi8(~_mm512_movepi8_mask(byte), low_half, byte, high_half);
    const __mmask64 is_upper = _mm512_test_epi8_mask(entry, splat(kUpperCaseFlag));
    const __mmask64 none = _mm512_testn_epi8_mask(entry, entry);
    const __mmask64 caseless = _mm512_cmpeq_epi8_mask(byte, splat(' ')) |
                               _mm512_cmpeq_epi8_mask(byte, splat('\t')) |
                               _mm512_cmpeq_epi8_mask(byte, splat('\n'));
    const std::uint64_t ups = is_upper;
    const std::uint64_t downs = ~(is_upper | none | caseless);
    const std::uint64_t shifted = needs_shift(ups, downs, carry);
    shifts_punched += _mm_popcnt_u64(shifted);
    const std::uint64_t kept = ~static_cast<std::uint64_t>(none);
    const __m512i frames = _mm512_andnot_si512(splat(kUpperCaseFlag), entry);
    const __m512i shifts = _mm512_mask_blend_epi8(is_upper, splat(kLowerShift), splat(kUpperShift));
    // Each byte's shift, then its frame, in pairs; the ones it does not have
    // are squeezed out. "aB" from lower case, the first two bytes of a
    // block, gives 31 BC 32:
    //
    //   ups      0b10         "B" is an upper-case character
    //   downs    0b01         "a" a lower-case one
    //   shifted  0b10         "B" alone takes a shift (see needs_shift)
    //   kept     0b11         both have a frame
    //   paired   BA 31 BC 32  each byte's shift (down for all but upper
    //                         case), then its frame
    //   pairs    0b1110       shifted to the even bits, kept to the odd
    //   out      31 BC 32
    for (unsigned half = 0; half < 2; ++half) {
      const std::uint64_t pairs =
          _pdep_u64(shifted >> (32 * half), kEvenBits) | _pdep_u64(kept >> (32 * half), kOddBits);
      out = compress(_mm512_permutex2var_epi8(shifts, shift_then_frame[half], frames), pairs, out);
    }
  }
  state = carry != 0 ? Case::kUpper : Case::kLower;
  shift_frames += shifts_punched;
  return encode_plain(text.subspan(at), state, out, shift_frames);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_AVX512
