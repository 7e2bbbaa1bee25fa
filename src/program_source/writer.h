// The source of a program from its words and start, under a header that
// the caller writes: what the tape was, and its faults.
#ifndef TAPEWISE_PROGRAM_SOURCE_WRITER_H
#define TAPEWISE_PROGRAM_SOURCE_WRITER_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tapewise/program_tape.h"

namespace tapewise::source {

// A fault in a comment of its own, before the word at address where the
// program loads that address, and in the header in any case.
struct PlacedFault {
  std::string text;
  std::optional<std::uint32_t> address;
};

struct SourceHeader {
  std::string title;                 // the first line, which MACRO does not assemble
  std::vector<std::string> comment;  // the header's lines, each written after "/ "
  std::vector<PlacedFault> faults;
};

// memory's addresses are its field's own; only their low 12 bits count,
// as do start's.
std::string write_source(const ProgramMemory& memory, std::optional<std::uint32_t> start,
                         const SourceHeader& header);

// number in decimal: line numbers and counts (std::to_string would bring
// its table of digits into a shared library's exports).
std::string decimal(std::size_t number);

// "7751-7775", "0, 20-37 and 7751-7775": the runs of addresses loaded.
std::string address_runs(const ProgramMemory& memory);

}  // namespace tapewise::source

#endif  // TAPEWISE_PROGRAM_SOURCE_WRITER_H
