// tapewise: program tapes that load themselves, as spacewar.rim does: the
// read-in mode reads in tapewise's own loader, which reads the program's
// loader blocks and starts it.
//
//   leader   blank frames
//   read-in  "dio Y" and the word for each of the loader's words (and for a
//            word at 7777, which no block can load), then "jmp" the loader
//   blocks   loader blocks of at most 0100 words (program_tape.h), then
//            "jmp start"
//   trailer  blank frames
//
// The loader is a PDP-1 program in MACRO (loader_source()), assembled by
// the library's assembler where the program leaves room for it. It halts
// the machine on a block whose checksum does not match, and stays halted.
//
// Memory listings: the words in memory as "tapewise-report --memory"
// prints them, one "ADDRESS:<tab>WORD" line each in octal, read back.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_LOADER_TAPE_H
#define TAPEWISE_LOADER_TAPE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/assembler.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

// Blank frames before and after a punched tape: two feet at ten frames an
// inch, as spacewar.rim has before its read-in part.
inline constexpr std::size_t kTapeLeader = 240;
inline constexpr std::size_t kTapeTrailer = 240;

// The loader's MACRO source, as the library holds it. Its first line is
// its title; it has no location of its own.
TAPEWISE_API std::string_view loader_source() noexcept;
// How many addresses the loader takes, from its first to its last.
TAPEWISE_API std::size_t loader_size();
// The loader's usual place ends at 7775, as spacewar's loader does; its
// first address there.
TAPEWISE_API std::uint32_t loader_top_origin();

// Where the loader goes for a program that loads memory: at its usual
// place if the program leaves that free, else the highest run of free
// addresses below 7777 that holds it. Empty if there is none.
TAPEWISE_API std::optional<std::uint32_t> loader_origin(const ProgramMemory& memory);

// The loader assembled with its first address at origin: its words and
// start.
TAPEWISE_API Assembly assemble_loader(std::uint32_t origin);

// Why a program cannot be punched with the loader: it leaves no room for
// it. what() names the addresses of the loader's usual place that the
// program loads.
class TAPEWISE_API LoaderCollision : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
  ~LoaderCollision() override;
};

// The whole tape described above for the program in memory (field 0),
// started at start. Throws LoaderCollision where no place holds the loader.
TAPEWISE_API std::string punch_loader_tape(const ProgramMemory& memory, std::uint32_t start,
                                           std::size_t leader = kTapeLeader,
                                           std::size_t trailer = kTapeTrailer);

// Memory listings read back: each line "ADDRESS:" then tabs or spaces and
// the WORD, both octal (an address 0 to 7777, a word up to 777777); blank
// lines are passed over, CR LF is taken. The files are read one after
// another into one memory. The result holds the memory, a listing line for
// each word, and an error for each line that is not such a line, for an
// address outside 0-7777, a word over 18 bits and an address given twice;
// it has no start and no symbols.
TAPEWISE_API Assembly read_memory_listing(const std::vector<AssemblySource>& sources);
TAPEWISE_API Assembly read_memory_listing(std::string_view text, std::string_view name = "-");

}  // namespace tapewise

#endif  // TAPEWISE_LOADER_TAPE_H
