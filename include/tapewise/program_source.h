// tapewise: a program tape given back as PDP-1 MACRO source, which
// assembles into a tape whose program loads the same memory and starts at
// the same address.
//
// The program is what the tape runs in the end: on a tape with blocks, the
// words its blocks load and the jmp after them (its read-in part is the
// loader that reads the blocks, named in the header and not written); on
// a tape of read-in pairs only, the words the pairs store and the jmp that
// ends them. The words the program reaches from its start, following
// jumps, skips, subroutine calls and their returns and xct, are written as
// instructions, with a tag at each address they refer to; the others as
// octal words, with the instruction they would be in a comment.
//
//   a read-in tape that loads   ->   source of tape.rim
//   200104 (lac 104) at 100,         / The program of the tape tape.rim, ...
//   650100 (sza i), 600100           / (what it holds, how to assemble it)
//   (jmp 100), 760400 (hlt)          100/
//   and 0 at 104, and starts         j0100,  lac a0104
//   at 100                                   sza i
//                                            jmp j0100
//                                            hlt
//                                    a0104,  0
//                                    / Cross-reference: ...
//                                    / j0100  0100    13 start
//                                    / a0104  0104    11
//                                    start j0100
//
// This header needs C++17 or later.
#ifndef TAPEWISE_PROGRAM_SOURCE_H
#define TAPEWISE_PROGRAM_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

// The source of the words in memory (addresses of its own field), started
// at start (its low 12 bits), under the title line title. Its header says
// only that the words are a program; with no start it says that the
// program has none and ends with a "start" of no address.
TAPEWISE_API std::string memory_source(const ProgramMemory& memory,
                                       std::optional<std::uint32_t> start, std::string_view title);

// Reads a program tape fed in pieces of any size, as ProgramReader does,
// and gives back the source of its program at close(). name is how the
// header and the title name the tape ("-" is standard input). A tape read
// into another field than 0 gives the same source, which says the field in
// its header: the words of a tape are the same in every field, and MACRO's
// addresses are a field's own 12 bits. Its faults are named in the header,
// and each beside the words of the part it is in, where the program holds
// them.
class TAPEWISE_API ProgramSourceReader {
 public:
  explicit ProgramSourceReader(std::string_view name = "-", unsigned field = 0);
  ProgramSourceReader(ProgramSourceReader&& other) noexcept;
  ProgramSourceReader& operator=(ProgramSourceReader&& other) noexcept;
  ProgramSourceReader(const ProgramSourceReader&) = delete;
  ProgramSourceReader& operator=(const ProgramSourceReader&) = delete;
  ~ProgramSourceReader();

  // Both return true while no fault has been found, as ProgramReader's do.
  bool write(const unsigned char* bytes, std::size_t size);
  bool write(std::string_view piece) {
    return write(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
  }
  bool close();

  // The source, after close(); empty before.
  const std::string& source() const noexcept;
  // How many words the program loads, where it starts (the field added),
  // and whether the tape is whole (no fault, and a start), after close().
  std::size_t program_words() const noexcept;
  std::optional<std::uint32_t> start() const noexcept;
  bool intact() const noexcept;

 private:
  class State;
  std::unique_ptr<State> state_;
};

// A whole tape at once.
TAPEWISE_API std::string program_source(std::string_view tape, std::string_view name = "-",
                                        unsigned field = 0);

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_SOURCE_H
