// What a kernel gives the run loop: a Words type of static members, in
// its own instructions, which the loop (run_loop.h) is instantiated with
// in one function compiled for those instructions, everything inlined.
//
//   struct PortableWords {                         // listing/portable.cpp
//     static constexpr std::size_t kReads = 24;
//     static constexpr bool kStoresPastWords = false;
//     static Masks masks(const unsigned char* block);
//     static void eight(const unsigned char* frames, std::size_t ending,
//                       unsigned char* out);
//   };
//
// A kernel that takes blocks of short runs a block at a time (scatter.h)
// gives the byte gathers that needs besides: ScatteringWords; one that has
// BMI2's bit gathers gives those too, BitGatheringWords, and the block's
// line ends and word ends are worked out with them.
#ifndef TAPEWISE_LISTING_WORDS_H
#define TAPEWISE_LISTING_WORDS_H

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "listing/block_masks.h"
#include "listing/word_format.h"

namespace tapewise::runs {

template <class W>
concept Words = requires(const unsigned char* frames, std::size_t ending, unsigned char* out) {
  // How many frames from the first of eight words eight() may read: the
  // 24 it formats, or more.
  { W::kReads } -> std::convertible_to<std::size_t>;
  requires W::kReads >= kWordsAtOnce* kWordFrames;
  // Whether storing eight words and keeping fewer is quicker than
  // formatting the few one at a time.
  typename std::bool_constant<W::kStoresPastWords>;
  // The masks of the 64 frames of the block at frames.
  { W::masks(frames) } -> std::same_as<Masks>;
  // Stores eight words from the 24 frames at frames, 64 bytes at out: each
  // word six octal digits and two spaces, except that word ending (if
  // below 8) has two line feeds in place of the spaces.
  { W::eight(frames, ending, out) } -> std::same_as<void>;
};

template <class W>
concept ScatteringWords = Words<W> && requires(std::uint64_t bits, std::uint64_t mask,
                                               const unsigned char* block, unsigned char* out) {
  // Stores the bytes of the block's 64 frames whose bit is set in mask,
  // in turn, and more bytes after them up to 64.
  { W::gather(block, mask, out) } -> std::same_as<void>;
  // Stores the index of the token of each frame set in mask, in turn,
  // given the masks of the frames a line end goes before, the dots and the
  // word ends (see Tokens); 64 bytes.
  { W::kinds(bits, bits, bits, mask, out) } -> std::same_as<void>;
};

template <class W>
concept BitGatheringWords = ScatteringWords<W> && requires(std::uint64_t bits, std::uint64_t mask) {
  // BMI2's gather of the bits of bits where mask is set, into the low
  // bits, and its scatter of the low bits of bits to where mask is set.
  { W::pext(bits, mask) } -> std::same_as<std::uint64_t>;
  { W::pdep(bits, mask) } -> std::same_as<std::uint64_t>;
};

}  // namespace tapewise::runs

#endif  // TAPEWISE_LISTING_WORDS_H
