// What a kernel gives the block loops for text and tape: an operations type
// of static members in its own instructions, which the loops (block_loop.h)
// are instantiated with in one function compiled for those instructions,
// everything inlined.
//
//   struct Avx2Ops {                               // text_tape/avx2.cpp
//     using Block = ...;         // 64 bytes in two registers of 32
//     struct CharacterTables;    // kCharacters, loaded for lookups
//     struct FrameTable;         // kFrames, likewise
//     static Block load(const unsigned char* from);
//     ...
//   };
//
// The masks that go between the loop and the operations have bit i for
// byte i of the block, whatever the registers are.
#ifndef TAPEWISE_TEXT_TAPE_BLOCK_OPS_H
#define TAPEWISE_TEXT_TAPE_BLOCK_OPS_H

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "text_tape/decoder.h"

namespace tapewise::block {

// The bytes the loops take at a time, one bit of a mask for each.
inline constexpr std::size_t kBlock = 64;

// A block of frames decoded: each frame's character, and the mask of the
// frames that give one; the characters of the others are anything.
template <class Block>
struct Decoded {
  Block characters;
  std::uint64_t kept;
};

// A block of text looked up in kFrames: each byte's frame and the shift it
// would need (up before an upper-case character, else down), and bytes of
// all ones where a byte is an upper-case character, where it has no code,
// and where it is not a lower-case character; of 0 elsewhere.
template <class Block>
struct Encoded {
  Block frames;
  Block shifts;
  Block upper;
  Block none;
  Block not_lower;
};

template <class O>
concept BlockOps = requires(const unsigned char* from, unsigned char* out, std::uint64_t mask,
                            const typename O::Block& block, unsigned char byte, std::size_t half,
                            const typename O::CharacterTables& characters,
                            const typename O::FrameTable& frames, DecodeTally& tally) {
  // 64 bytes, in as many registers as that takes.
  typename O::Block;
  { O::load(from) } -> std::same_as<typename O::Block>;
  { O::store(block, out) } -> std::same_as<void>;
  // The mask of the bytes that are all ones, in a block of bytes each all
  // ones or 0.
  { O::mask(block) } -> std::same_as<std::uint64_t>;
  // The mask of the bytes equal to byte.
  { O::equal(block, byte) } -> std::same_as<std::uint64_t>;
  // Stores the bytes whose bit is set in mask, in order, and returns their
  // end; it may store past it, as the kernel's over-store constant says.
  { O::compact(block, mask, out) } -> std::same_as<unsigned char*>;

  // The decoder's tables, loaded where the loop starts.
  requires std::default_initializable<typename O::CharacterTables>;
  // Each frame's entry in kCharacters, in upper case where its bit of mask
  // is set: the character of its code, with the code's parity hole.
  { characters.entries(block, mask) } -> std::same_as<typename O::Block>;
  // The characters of frames (the first) given their entries (the second).
  { O::decoded(block, block) } -> std::same_as<Decoded<typename O::Block>>;
  // Adds the frames dropped, those set in mask, to tally by reason (see
  // add_dropped), given the frames (the first) and their entries (the
  // second): for the rare block that drops some.
  { O::count_dropped(block, block, mask, tally) } -> std::same_as<void>;

  // The encoder's table, loaded where the loop starts.
  requires std::default_initializable<typename O::FrameTable>;
  { frames.encode(block) } -> std::same_as<Encoded<typename O::Block>>;
  // Stores the frames (the first), each after its shift (from the second)
  // where its bit of mask is set, and returns their end.
  { O::expand(block, block, mask, out) } -> std::same_as<unsigned char*>;
  // The bytes of the block whose bit of mask is set, 0 for the others.
  { O::where(block, mask) } -> std::same_as<typename O::Block>;
  // The bytes of the first and of the second for bytes 32 * half to
  // 32 * half + 31, in turns: first[32 * half], second[32 * half], ...
  { O::interleave(block, block, half) } -> std::same_as<typename O::Block>;
  // Stores the bytes that are not 0, in order, and returns their end, as
  // compact does.
  { O::compact_nonzero(block, out) } -> std::same_as<unsigned char*>;
};

}  // namespace tapewise::block

#endif  // TAPEWISE_TEXT_TAPE_BLOCK_OPS_H
