// Text to tape and tape to text with AVX2: the block loops (block_loop.h)
// over two registers of 32 bytes. The characters or frames of 32 bytes are
// looked up at once, in both cases, with byte shuffles over the tables (see
// ShuffleTable); bytes are squeezed out or shift frames put in with one
// more shuffle for every eight bytes (see compact_register and
// expand_sixteen).
#include "text_tape/kernels.h"

#if TAPEWISE_HAVE_AVX2

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "text_tape/block_loop.h"
#include "text_tape/block_ops.h"
#include "text_tape/block_tables.h"
#include "text_tape/decoder.h"
#include "text_tape/tapecode.h"

namespace tapewise {

using block::kCharacters;
using block::kExpand;
using block::kFrames;
using block::kGather;
using block::kGatherSecond;
using block::kUpperCaseFlag;

namespace {

// Writes the bytes of x whose bit is set in keep, in order, and returns
// the end; stores up to 8 bytes past it.
static_assert(kAvx2OverStore >= 8);
TAPEWISE_TARGET_AVX2 inline unsigned char* compact_register(__m256i x, std::uint32_t keep,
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

// Writes the 16 bytes of frames, each after its byte of shifts where its
// bit is set in shifted, and returns the end: two 16-byte stores, each
// followed by at least 8 bytes, so it stores up to 8 bytes past it.
TAPEWISE_TARGET_AVX2 inline unsigned char* expand_sixteen(__m128i frames, __m128i shifts,
                                                          std::uint32_t shifted,
                                                          unsigned char* out) {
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

struct Avx2Ops {
  // Byte i of the block is byte i % 32 of half[i / 32].
  struct Block {
    __m256i half[2];
  };

  TAPEWISE_TARGET_AVX2 static Block load(const unsigned char* from) {
    return {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)),
             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32))}};
  }
  TAPEWISE_TARGET_AVX2 static void store(const Block& bytes, unsigned char* out) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes.half[0]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), bytes.half[1]);
  }
  // Bit 7 of each byte, byte i as bit i.
  TAPEWISE_TARGET_AVX2 static std::uint64_t mask(const Block& bytes) {
    return std::uint64_t{mask_of(bytes.half[0])} | std::uint64_t{mask_of(bytes.half[1])} << 32;
  }
  TAPEWISE_TARGET_AVX2 static std::uint64_t equal(const Block& bytes, unsigned char byte) {
    return mask({{_mm256_cmpeq_epi8(bytes.half[0], splat(byte)),
                  _mm256_cmpeq_epi8(bytes.half[1], splat(byte))}});
  }
  TAPEWISE_TARGET_AVX2 static std::uint64_t nonzero(const Block& bytes) { return ~equal(bytes, 0); }
  TAPEWISE_TARGET_AVX2 static unsigned char* compact(const Block& bytes, std::uint64_t keep,
                                                     unsigned char* out) {
    out = compact_register(bytes.half[0], static_cast<std::uint32_t>(keep), out);
    return compact_register(bytes.half[1], static_cast<std::uint32_t>(keep >> 32), out);
  }
  // Each register's mask taken for it alone, which is quicker than one of
  // 64 bits taken apart again.
  TAPEWISE_TARGET_AVX2 static unsigned char* compact_nonzero(const Block& bytes,
                                                             unsigned char* out) {
    for (const __m256i& x : bytes.half) {
      out = compact_register(x, ~mask_of(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())), out);
    }
    return out;
  }

  struct CharacterTables {
    ShuffleTable<4> lower_of;
    ShuffleTable<4> upper_of;
    TAPEWISE_TARGET_AVX2 CharacterTables() : lower_of(kCharacters[0]), upper_of(kCharacters[1]) {}
    TAPEWISE_TARGET_AVX2 Block entries(const Block& frames, std::uint64_t in_upper) const {
      Block entries;
      for (std::size_t half = 0; half < 2; ++half) {
        const __m256i code = _mm256_and_si256(frames.half[half], _mm256_set1_epi8(kCodeMask));
        entries.half[half] =
            _mm256_blendv_epi8(lower_of[code], upper_of[code],
                               bytes_of(static_cast<std::uint32_t>(in_upper >> (32 * half))));
      }
      return entries;
    }
  };

  TAPEWISE_TARGET_AVX2 static block::Decoded<Block> decoded(const Block& frames,
                                                            const Block& entries) {
    Block characters;
    for (std::size_t half = 0; half < 2; ++half) {
      // Bit 7 set where the parity hole is wrong or bit 6 is punched.
      const __m256i bad = _mm256_or_si256(_mm256_xor_si256(entries.half[half], frames.half[half]),
                                          _mm256_slli_epi16(frames.half[half], 1));
      characters.half[half] =
          _mm256_blendv_epi8(_mm256_and_si256(entries.half[half], _mm256_set1_epi8(0x7F)),
                             _mm256_setzero_si256(), bad);
    }
    return {.characters = characters, .kept = nonzero(characters)};
  }

  // Out of the loop's way, and the tally with it: kept in registers
  // through the loop, it would cost the loop more than a call here costs.
  [[gnu::noinline]] TAPEWISE_TARGET_AVX2 static void count_dropped(const Block& frames,
                                                                   const Block& entries,
                                                                   std::uint64_t dropped,
                                                                   DecodeTally& tally) {
    add_dropped(
        tally, dropped, equal(frames, 0),
        mask({{_mm256_xor_si256(entries.half[0], frames.half[0]),
               _mm256_xor_si256(entries.half[1], frames.half[1])}}),
        mask({{_mm256_slli_epi16(frames.half[0], 1), _mm256_slli_epi16(frames.half[1], 1)}}));
  }

  struct FrameTable {
    ShuffleTable<8> frame_of;
    TAPEWISE_TARGET_AVX2 FrameTable() : frame_of(kFrames) {}
    TAPEWISE_TARGET_AVX2 block::Encoded<Block> encode(const Block& bytes) const {
      const __m256i case_bit = _mm256_set1_epi8(kUpperCaseFlag);
      block::Encoded<Block> encoded;
      for (std::size_t half = 0; half < 2; ++half) {
        const __m256i byte = bytes.half[half];
        const __m256i entry = frame_of[byte];
        const __m256i caseless =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(byte, _mm256_set1_epi8(' ')),
                                            _mm256_cmpeq_epi8(byte, _mm256_set1_epi8('\t'))),
                            _mm256_cmpeq_epi8(byte, _mm256_set1_epi8('\n')));
        const __m256i upper = _mm256_cmpeq_epi8(_mm256_and_si256(entry, case_bit), case_bit);
        const __m256i none = _mm256_cmpeq_epi8(entry, _mm256_setzero_si256());
        encoded.upper.half[half] = upper;
        encoded.none.half[half] = none;
        encoded.not_lower.half[half] = _mm256_or_si256(_mm256_or_si256(upper, none), caseless);
        encoded.frames.half[half] = _mm256_andnot_si256(case_bit, entry);
        encoded.shifts.half[half] =
            _mm256_blendv_epi8(_mm256_set1_epi8(static_cast<char>(kLowerShift)),
                               _mm256_set1_epi8(static_cast<char>(kUpperShift)), upper);
      }
      return encoded;
    }
  };

  TAPEWISE_TARGET_AVX2 static unsigned char* expand(const Block& frames, const Block& shifts,
                                                    std::uint64_t shifted, unsigned char* out) {
    for (std::size_t half = 0; half < 2; ++half) {
      const auto here = static_cast<std::uint32_t>(shifted >> (32 * half));
      out = expand_sixteen(_mm256_castsi256_si128(frames.half[half]),
                           _mm256_castsi256_si128(shifts.half[half]), here & 0xFFFF, out);
      out = expand_sixteen(_mm256_extracti128_si256(frames.half[half], 1),
                           _mm256_extracti128_si256(shifts.half[half], 1), here >> 16, out);
    }
    return out;
  }
  TAPEWISE_TARGET_AVX2 static Block where(const Block& bytes, std::uint64_t mask) {
    return {{_mm256_and_si256(bytes.half[0], bytes_of(static_cast<std::uint32_t>(mask))),
             _mm256_and_si256(bytes.half[1], bytes_of(static_cast<std::uint32_t>(mask >> 32)))}};
  }
  // The unpacks lay out the pairs of bytes 0-7 and 16-23 of a register,
  // then of 8-15 and 24-31; the permutes put them back in order.
  TAPEWISE_TARGET_AVX2 static Block interleave(const Block& first, const Block& second,
                                               std::size_t half) {
    const __m256i low = _mm256_unpacklo_epi8(first.half[half], second.half[half]);
    const __m256i high = _mm256_unpackhi_epi8(first.half[half], second.half[half]);
    return {
        {_mm256_permute2x128_si256(low, high, 0x20), _mm256_permute2x128_si256(low, high, 0x31)}};
  }
};
static_assert(block::BlockOps<Avx2Ops>);

}  // namespace

TAPEWISE_TARGET_AVX2 __attribute__((flatten)) unsigned char* decode_avx2(
    std::span<const unsigned char> tape, Case& state, unsigned char* out, DecodeTally& tally) {
  return block::decode_blocks<Avx2Ops>(tape, state, out, tally);
}

TAPEWISE_TARGET_AVX2 __attribute__((flatten)) unsigned char* encode_avx2(
    std::span<const unsigned char> text, Case& state, unsigned char* out,
    std::uint64_t& shift_frames) {
  return block::encode_blocks<Avx2Ops>(text, state, out, shift_frames);
}

}  // namespace tapewise

#endif  // TAPEWISE_HAVE_AVX2
