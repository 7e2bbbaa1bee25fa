// The frame lost or doubled in a block, by the block's checksum: each word
// the slip may have hit is tried in one pass, with the sums of the words
// before it as read and of the words after it one frame on or back.
#include "program/resync.h"

#include <array>

#include "program/program_words.h"

namespace tapewise {
namespace {

// Sums in one's complement are sums modulo 777777, where 777777 is a
// second zero; a block's sum is never the first, as its dio words are
// not 0.
constexpr std::uint64_t kModulus = kWordMask;

constexpr std::uint32_t as_checksum(std::uint64_t sum) {
  const auto folded = static_cast<std::uint32_t>(sum % kModulus);
  return folded == 0 ? kWordMask : folded;
}
static_assert(as_checksum(0640404ULL + 2 * 0777777ULL) == 0640404);
static_assert(as_checksum(0320200ULL + 0320201ULL + 0137376ULL) == 0777777);

constexpr std::uint32_t word_of(unsigned a, unsigned b, unsigned c) {
  return (std::uint32_t{a} << 12) | (std::uint32_t{b} << 6) | c;
}

class Frames {
 public:
  explicit Frames(const HeldBlock& block) : block_(block) {}
  // Frame i of the block's data words as read, then of what follows.
  unsigned operator[](std::size_t i) const {
    const std::size_t data = std::size_t{3} * block_.size;
    if (i < data) return (block_.words[i / 3] >> (6 * (2 - i % 3))) & kFrameBits;
    return block_.after[i - data] & kFrameBits;
  }
  // Word k read from one frame back (a frame missing before it) or one on
  // (a frame doubled before it).
  std::uint32_t shifted(std::size_t k, Slip slip) const {
    const std::size_t first = slip == Slip::kMissing ? 3 * k - 1 : 3 * k + 1;
    return word_of((*this)[first], (*this)[first + 1], (*this)[first + 2]);
  }

 private:
  const HeldBlock& block_;
};

// The place among four frames where one of two alike taken out leaves
// word, the first of the two, or 4.
unsigned doubled_place(std::uint32_t word, const std::array<unsigned, 4>& group,
                       unsigned before = 0100) {
  // The word's first frame the same as the frame before the word: that one
  // doubled.
  if (group[0] == before && word_of(group[1], group[2], group[3]) == word) return kDoubledBefore;
  for (unsigned p = 0; p < 3; ++p) {
    if (group[p] != group[p + 1]) continue;
    std::array<unsigned, 3> rest{};
    for (unsigned i = 0, k = 0; i < 4; ++i) {
      if (i != p) rest[k++] = group[i];
    }
    if (word_of(rest[0], rest[1], rest[2]) == word) return p;
  }
  return 4;
}

class SlipSearch {
 public:
  SlipSearch(const HeldBlock& block, Slip slip) : block_(block), frames_(block), slip_(slip) {}

  SlipFound run() {
    const std::uint32_t n = block_.size;
    std::uint64_t after_sum = 0;  // the words after the one tried, shifted
    for (std::uint32_t k = 1; k < n; ++k) after_sum += frames_.shifted(k, slip_);
    after_sum %= kModulus;
    std::uint64_t before_sum = (std::uint64_t{block_.dio_a} + block_.dio_b) % kModulus;
    const std::uint32_t checksum = frames_.shifted(n, slip_);
    for (std::uint32_t j = 0; j < n; ++j) {
      if (j > 0) after_sum = (after_sum + kModulus - frames_.shifted(j, slip_)) % kModulus;
      try_word(j, (before_sum + after_sum) % kModulus, checksum);
      before_sum = (before_sum + block_.words[j]) % kModulus;
    }
    try_checksum(n, as_checksum(before_sum));
    return found_;
  }

 private:
  // Word j hit, the others summing to rest: the word that makes the sum the
  // checksum must be made of its frames and one more, or less.
  void try_word(std::uint32_t j, std::uint64_t rest, std::uint32_t checksum) {
    const auto needed = static_cast<std::uint32_t>((checksum + kModulus - rest) % kModulus);
    for (const std::uint32_t word : {needed, needed == 0 ? kWordMask : needed}) {
      if (as_checksum(rest + word) == checksum && try_value(j, word)) return;
    }
  }
  // The checksum hit: it must be the sum of the words, one frame more or
  // less.
  void try_checksum(std::uint32_t n, std::uint32_t sum) { try_value(n, sum); }

  bool try_value(std::uint32_t j, std::uint32_t word) {
    const std::size_t first = std::size_t{3} * j;
    unsigned place = 0;
    if (slip_ == Slip::kMissing) {
      place = missing_place(word, frames_[first], frames_[first + 1]);
      if (place == 3) return false;
    } else {
      const unsigned before = j == 0 ? block_.dio_b & kFrameBits : frames_[first - 1];
      place = doubled_place(
          word, {frames_[first], frames_[first + 1], frames_[first + 2], frames_[first + 3]},
          before);
      if (place == 4) return false;
    }
    if (!found_.found) {
      found_.found = true;
      found_.word = j;
      found_.place = place;
      found_.value = word;
    }
    found_.last = j;
    return true;
  }

  const HeldBlock& block_;
  Frames frames_;
  Slip slip_;
  SlipFound found_;
};

}  // namespace

unsigned missing_place(std::uint32_t word, unsigned a, unsigned b) {
  const std::uint32_t both = (a << 6) | b;
  if ((word & 07777) == both) return 0;
  if ((word >> 12) == a && (word & kFrameBits) == b) return 1;
  if ((word >> 6) == both) return 2;
  return 3;
}

SlipFound find_slip(const HeldBlock& block, Slip slip) {
  if (block.size == 0 || block.after_size < kSlipFramesNeeded) return {};
  return SlipSearch(block, slip).run();
}

namespace {

// The dio words that hit word of a block of m words may be, one frame of it
// put in (missing) or taken out (doubled), the other dio read whole.
HeaderSlip try_header(const unsigned char* f, Slip slip, std::uint32_t m, std::uint64_t prefix,
                      std::uint32_t checksum, unsigned hit) {
  const bool missing = slip == Slip::kMissing;
  // The other dio's frames: dio B after dio A's frames, or dio A first.
  const std::size_t other = hit == 1 ? 0 : (missing ? 2 : 4);
  const std::uint32_t whole =
      word_of(f[other] & kFrameBits, f[other + 1] & kFrameBits, f[other + 2] & kFrameBits);
  if (!is_dio(whole)) return {};
  const std::uint32_t base = address_of(whole);
  if (hit == 0 ? base < m : base + m > kAddressMask) return {};
  const std::uint32_t address = hit == 0 ? base - m : base + m;
  const std::size_t first = hit == 0 ? 0 : 3;
  for (const std::uint32_t operation : {kDio, kDio | 010000}) {
    const std::uint32_t dio = operation | address;
    const unsigned place =
        missing ? missing_place(dio, f[first] & kFrameBits, f[first + 1] & kFrameBits)
                : doubled_place(dio, {f[first] & kFrameBits, f[first + 1] & kFrameBits,
                                      f[first + 2] & kFrameBits, f[first + 3] & kFrameBits});
    if (place >= (missing ? 3U : 4U)) continue;
    if (as_checksum(prefix + dio + whole) != checksum) continue;
    return {.found = true,
            .word = hit,
            .place = place,
            .dio_a = hit == 0 ? dio : whole,
            .dio_b = hit == 0 ? whole : dio};
  }
  return {};
}

}  // namespace

HeaderSlip find_header_slip(const unsigned char* f, Slip slip, std::uint32_t m,
                            std::uint64_t prefix, std::uint32_t checksum) {
  const HeaderSlip a = try_header(f, slip, m, prefix, checksum, 0);
  return a.found ? a : try_header(f, slip, m, prefix, checksum, 1);
}

std::uint32_t word_after_slip(const HeldBlock& block, Slip slip, std::uint32_t k) {
  return Frames(block).shifted(k, slip);
}

}  // namespace tapewise
