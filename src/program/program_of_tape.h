// Which of the words a program tape loads are its program, and which the
// loader that reads it: what --source writes and what a report's memory
// hash is taken over, so that the same program is the same behind any
// loader.
//
// The simulator loads and runs the first program on a tape, so the reader's
// memory holds the first program's words, its read-in part's among them.
// Where that program has blocks, its read-in part is the loader, and the
// program is the words its blocks load (addresses first_address to
// last_address of each, a block loading A to B - 1); where it has none, the
// read-in pairs are the program.
#ifndef TAPEWISE_PROGRAM_PROGRAM_OF_TAPE_H
#define TAPEWISE_PROGRAM_PROGRAM_OF_TAPE_H

#include <bitset>
#include <cstdint>
#include <optional>

#include "tapewise/program_tape.h"

namespace tapewise {

class ProgramOfTape {
 public:
  // Each part, as a ProgramListener is told of it.
  void part(const ProgramPart& part) noexcept {
    if (part.program != 0) return;
    if (part.kind == PartKind::kReadIn) {
      read_in_jump_ = part.jump;
      return;
    }
    has_blocks_ = true;
    if (part.words == 0) return;
    for (std::uint32_t address = part.first_address; address <= part.last_address; ++address)
      in_blocks_.set(address & kAddressMask);
  }

  // Whether the first program is read by a loader from blocks; where its
  // read-in part jumps (field added).
  bool has_blocks() const noexcept { return has_blocks_; }
  std::optional<std::uint32_t> read_in_jump() const noexcept { return read_in_jump_; }

  // The program's words, of all that the reader loaded, at the field's own
  // addresses (in a memory of field 0, as the words are the same in every
  // field).
  ProgramMemory program(const ProgramMemory& loaded) const {
    ProgramMemory program;
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if (loaded.loaded(address) && (!has_blocks_ || in_blocks_.test(address)))
        program.load(address, loaded.word(address));
    }
    return program;
  }

 private:
  std::bitset<kFieldWords> in_blocks_;
  std::optional<std::uint32_t> read_in_jump_;
  bool has_blocks_ = false;
};

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_PROGRAM_OF_TAPE_H
