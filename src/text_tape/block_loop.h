// Text to tape and tape to text 64 bytes at a time, for the kernels: one
// loop each way, instantiated with each kernel's operations (block_ops.h),
// which must write and count what the plain loops, encode_plain and
// decode_plain, write and count.
//
// Both directions have the same shape. The case that holds at each byte is
// worked out for 64 bytes at a time on bit masks (see case_after). The
// characters or frames of the block are looked up in both cases with the
// kernel's lookups over the tables. Then the bytes that give nothing are
// squeezed out (compact), or the encoder's shift frames put in (expand).
// Whatever is left over at the end of a piece, less than 64 bytes, goes
// through the plain loop, which carries the case on.
//
// The avx512 kernel's loops are their own (text_tape/avx512.cpp): they
// squeeze and pair bytes in whole registers, with masks in mask registers,
// where these take eight bytes at a time.
#ifndef TAPEWISE_TEXT_TAPE_BLOCK_LOOP_H
#define TAPEWISE_TEXT_TAPE_BLOCK_LOOP_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "text_tape/block_ops.h"
#include "text_tape/block_tables.h"
#include "text_tape/decoder.h"
#include "text_tape/encoder.h"
#include "text_tape/tapecode.h"

namespace tapewise::block {

// What decode_plain writes, 64 frames at a time; a rest of fewer goes
// through decode_plain itself, which carries the case on.
template <BlockOps O>
unsigned char* decode_blocks(std::span<const unsigned char> tape, Case& state, unsigned char* out,
                             DecodeTally& tally) {
  const typename O::CharacterTables tables;
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  // Counted here, where stores through out cannot touch them.
  DecodeTally counted;
  std::uint64_t returns = 0;
  std::uint64_t closings = 0;
  std::size_t at = 0;
  for (; at + kBlock <= tape.size(); at += kBlock) {
    const auto frames = O::load(tape.data() + at);
    const std::uint64_t ups = O::equal(frames, kUpperShift);
    const std::uint64_t downs = O::equal(frames, kLowerShift);
    const std::uint64_t in_upper = case_after(ups, downs, carry);
    carry = in_upper >> 63;
    const auto entries = tables.entries(frames, in_upper);
    const auto decoded = O::decoded(frames, entries);
    out = O::compact(decoded.characters, decoded.kept, out);
    returns += static_cast<std::uint64_t>(std::popcount(O::equal(frames, kCarriageReturn)));
    closings += static_cast<std::uint64_t>(std::popcount(O::equal(frames, kClosingFrame)));
    const std::uint64_t dropped = ~(decoded.kept | ups | downs);
    if (dropped != 0) [[unlikely]] {
      // Rare on a tape in good order.
      O::count_dropped(frames, entries, dropped, counted);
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
template <BlockOps O>
unsigned char* encode_blocks(std::span<const unsigned char> text, Case& state, unsigned char* out,
                             std::uint64_t& shift_frames) {
  const typename O::FrameTable table;
  std::uint64_t carry = state == Case::kUpper ? 1 : 0;
  std::uint64_t shifts_punched = 0;  // counted here, where stores through out cannot touch it
  std::size_t at = 0;
  for (; at + kBlock <= text.size(); at += kBlock) {
    const auto encoded = table.encode(O::load(text.data() + at));
    const std::uint64_t dropped = O::mask(encoded.none);
    const std::uint64_t shifted =
        needs_shift(O::mask(encoded.upper), ~O::mask(encoded.not_lower), carry);
    shifts_punched += static_cast<std::uint64_t>(std::popcount(shifted));
    if ((dropped | shifted) == 0) {
      O::store(encoded.frames, out);
      out += kBlock;
      continue;
    }
    if (dropped == 0) {
      // Text as it usually is: a frame for every byte, a shift before some.
      out = O::expand(encoded.frames, encoded.shifts, shifted, out);
      continue;
    }
    // Each byte's shift, if any, then its frame, if any, side by side; the
    // zeros of the shifts not wanted and of the bytes with no frame are
    // squeezed out.
    const auto wanted = O::where(encoded.shifts, shifted);
    for (std::size_t half = 0; half < 2; ++half) {
      out = O::compact_nonzero(O::interleave(wanted, encoded.frames, half), out);
    }
  }
  state = carry != 0 ? Case::kUpper : Case::kLower;
  shift_frames += shifts_punched;
  return encode_plain(text.subspan(at), state, out, shift_frames);
}

}  // namespace tapewise::block

#endif  // TAPEWISE_TEXT_TAPE_BLOCK_LOOP_H
