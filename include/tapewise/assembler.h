// tapewise: PDP-1 MACRO source assembled into the memory its tape loads.
//
// The language is the PDP-1's symbolic assembler as its sources are kept
// today, ASCII with lower-case instruction names (docs/assembler.md says
// how tapewise reads it):
//
//   tapewise::Assembly a = tapewise::assemble("title\n100/\nlac x\nx, 7\nstart 100\n");
//   // a.memory: 200101 at 100, 000007 at 101; a.start: 0100
//
// Every error and warning is a message with its file, line and column, and
// assembly goes on after an error to find the next; memory is only to be
// used when ok().
//
// This header needs C++17 or later.
#ifndef TAPEWISE_ASSEMBLER_H
#define TAPEWISE_ASSEMBLER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

// One source file: its name, as messages give it, and its text.
struct AssemblySource {
  std::string name;
  std::string text;
};

enum class AssemblySeverity : std::uint8_t { kError, kWarning };

struct AssemblyMessage {
  AssemblySeverity severity = AssemblySeverity::kError;
  std::string file;
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // from 1, in bytes (a tab is one)
  std::string text;

  // GNU's form: "FILE:LINE:COLUMN: error: TEXT" (or "warning:").
  TAPEWISE_API std::string formatted() const;
};

// What the assembly made of each source line, in the order it was read: a
// line that stores words gives one entry per word (a macro call or a
// repeat gives several, each with the line that called it), and a line
// that stores nothing gives one entry without location and word. The
// constants are entries of the line that places them.
struct AssemblyListingLine {
  std::string file;
  std::size_t line = 0;  // from 1
  std::optional<std::uint32_t> location;
  std::optional<std::uint32_t> word;
  std::string text;  // the source line, without its line end
};

enum class AssemblySymbolKind : std::uint8_t {
  kTag,        // name, : the location where it stands
  kParameter,  // name=expr
  kVariable,   // \name : its word's address in the variables' block
  kMacro,      // define name ... terminate (value 0)
};

struct AssemblySymbol {
  std::string name;
  std::uint32_t value = 0;
  AssemblySymbolKind kind = AssemblySymbolKind::kTag;
};

struct Assembly {
  ProgramMemory memory;                 // field 0: every word the tape would load
  std::optional<std::uint32_t> start;   // start expr's address, if the source ends so
  std::vector<AssemblySymbol> symbols;  // the source's own symbols, sorted by name
  std::vector<AssemblyListingLine> listing;
  std::vector<AssemblyMessage> messages;  // errors and warnings, in source order

  bool ok() const noexcept {
    return std::none_of(messages.begin(), messages.end(), [](const AssemblyMessage& message) {
      return message.severity == AssemblySeverity::kError;
    });
  }
};

// What an assembly makes beyond memory, start, symbols and messages. A
// listing holds a copy of every line: a caller that shows none spares it.
struct AssemblyOptions {
  bool listing = true;  // false: Assembly::listing stays empty
};

// The files are read one after another as one source, as source tapes were
// fed to the assembler one after another.
TAPEWISE_API Assembly assemble(const std::vector<AssemblySource>& sources);
TAPEWISE_API Assembly assemble(const std::vector<AssemblySource>& sources,
                               const AssemblyOptions& options);
TAPEWISE_API Assembly assemble(std::string_view text, std::string_view name = "-");

}  // namespace tapewise

#endif  // TAPEWISE_ASSEMBLER_H
