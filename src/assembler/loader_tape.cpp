// Tapes that load themselves: tapewise's loader, placed where the program
// leaves room, read in by the read-in mode, then the program's blocks.
#include "tapewise/loader_tape.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tapewise/assembler.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"

namespace tapewise {

namespace {

// The last address of the loader's usual place; 7776 and 7777 stay free
// above it, as spacewar's tape leaves them.
constexpr std::uint32_t kLoaderTop = 07775;

// The loader's text with a location line after its title.
std::string placed_source(std::uint32_t origin) {
  const std::string_view text = loader_source();
  const std::size_t title_end = text.find('\n') + 1;
  std::string source(text.substr(0, title_end));
  source += octal(origin);
  source += "/\n";
  source += text.substr(title_end);
  return source;
}

// n in decimal. std::to_string would do, but its table of digits is an
// object the shared library would export with it.
std::string decimal(std::size_t n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
    n /= 10;
  } while (n != 0);
  return digits;
}

bool all_free(const ProgramMemory& memory, std::uint32_t first, std::size_t size) {
  for (std::uint32_t address = first; address < first + size; ++address) {
    if (memory.loaded(address)) return false;
  }
  return true;
}

// "7750-7760, 7770": the runs of addresses in [first, last] that memory
// loads.
std::string loaded_runs(const ProgramMemory& memory, std::uint32_t first, std::uint32_t last) {
  std::string runs;
  std::uint32_t address = first;
  while (address <= last) {
    if (!memory.loaded(address)) {
      ++address;
      continue;
    }
    const std::uint32_t run_first = address;
    while (address <= last && memory.loaded(address)) ++address;
    if (!runs.empty()) runs += ", ";
    runs += octal(run_first);
    if (address - 1 != run_first) {
      runs += '-';
      runs += octal(address - 1);
    }
  }
  return runs;
}

// memory without the word at 7777, which goes into the read-in part.
ProgramMemory without_last_address(const ProgramMemory& memory) {
  ProgramMemory rest(memory.field());
  for (std::uint32_t address = 0; address < kAddressMask; ++address) {
    if (memory.loaded(address)) rest.load(address, memory.word(address));
  }
  return rest;
}

}  // namespace

LoaderCollision::~LoaderCollision() = default;

Assembly assemble_loader(std::uint32_t origin) {
  return assemble(placed_source(origin & kAddressMask), "loader.mac");
}

std::size_t loader_size() {
  static const std::size_t size = [] {
    const Assembly loader = assemble_loader(0);
    std::size_t last = 0;
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if (loader.memory.loaded(address)) last = address;
    }
    return last + 1;
  }();
  return size;
}

std::uint32_t loader_top_origin() {
  return kLoaderTop + 1 - static_cast<std::uint32_t>(loader_size());
}

std::optional<std::uint32_t> loader_origin(const ProgramMemory& memory) {
  const std::size_t size = loader_size();
  if (all_free(memory, loader_top_origin(), size)) return loader_top_origin();
  // The highest run of free addresses, from the top down; the loader goes
  // at its top end.
  std::size_t free_run = 0;
  for (std::uint32_t address = kAddressMask + 1; address-- > 0;) {
    free_run = memory.loaded(address) ? 0 : free_run + 1;
    if (free_run == size) return address;
  }
  return std::nullopt;
}

std::string punch_loader_tape(const ProgramMemory& memory, std::uint32_t start, std::size_t leader,
                              std::size_t trailer) {
  const std::optional<std::uint32_t> origin = loader_origin(memory);
  if (!origin) {
    const std::uint32_t top = loader_top_origin();
    // Appended a piece at a time: g++ 12 at -O3 takes "text" + string for
    // an overlapping copy (-Wrestrict).
    std::string why = "the program leaves no ";
    why += decimal(loader_size());
    why += " free addresses together for the loader: it loads ";
    why += loaded_runs(memory, top, kLoaderTop);
    why += " of the loader's place ";
    why += octal(top);
    why += '-';
    why += octal(kLoaderTop);
    why += " (the --rim form needs no loader)";
    throw LoaderCollision(why);
  }
  const Assembly loader = assemble_loader(*origin);
  if (!loader.ok() || !loader.start) {
    std::string why = "the loader does not assemble at ";
    why += octal(*origin);
    throw std::logic_error(why);
  }
  ProgramMemory read_in = loader.memory;
  if (memory.loaded(kAddressMask)) read_in.load(kAddressMask, memory.word(kAddressMask));
  const std::string read_in_tape = punch_read_in(read_in, *loader.start, leader);
  if (!memory.loaded(kAddressMask)) {
    return punch_blocks(read_in_tape, memory, start, kBlockWordsDefault, trailer);
  }
  return punch_blocks(read_in_tape, without_last_address(memory), start, kBlockWordsDefault,
                      trailer);
}

}  // namespace tapewise
