// MACRO source of any bytes at all: no crash, no hang and no stack blown
// (the assembler's limits stop a macro that calls itself, a repeat of
// repeats and constants nested without end), and what comes back holds
// together: the same assembly twice and with CR LF line ends; every message
// at a line of its file and a column of that line; no memory and no start
// with an error; the listing in the order of the source's lines, each word
// listed where it was loaded.
//
// The fuzz data is the source, cut at a line end into two files when its
// first byte is odd.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "tapewise/assembler.h"

namespace tapewise::fuzz {
namespace {

std::vector<AssemblySource> sources_of(std::string_view text) {
  const bool two = !text.empty() && (static_cast<unsigned char>(text[0]) & 1) != 0;
  const std::size_t cut = two ? text.find('\n', text.size() / 2) : std::string_view::npos;
  if (cut == std::string_view::npos) return {{"a.mac", std::string(text)}};
  return {{"a.mac", std::string(text.substr(0, cut + 1))},
          {"b.mac", std::string(text.substr(cut + 1))}};
}

// The lines of each file, as the assembler counts them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    begin = end + 1;
  }
  return lines;
}

bool same(const Assembly& a, const Assembly& b) {
  if (a.messages.size() != b.messages.size() || a.start != b.start ||
      a.memory.size() != b.memory.size() || a.listing.size() != b.listing.size()) {
    return false;
  }
  for (std::size_t n = 0; n < a.messages.size(); ++n) {
    if (a.messages[n].formatted() != b.messages[n].formatted()) return false;
  }
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (a.memory.loaded(address) != b.memory.loaded(address) ||
        a.memory.word(address) != b.memory.word(address)) {
      return false;
    }
  }
  return true;
}

void check_messages(const Assembly& assembly, const std::vector<AssemblySource>& sources) {
  for (const AssemblyMessage& message : assembly.messages) {
    const AssemblySource* source = nullptr;
    for (const AssemblySource& candidate : sources) {
      if (candidate.name == message.file) source = &candidate;
    }
    FUZZ_CHECK(source != nullptr);
    const std::vector<std::string_view> lines = lines_of(source->text);
    FUZZ_CHECK(message.line >= 1 && message.line <= lines.size());
    FUZZ_CHECK(message.column >= 1 && message.column <= lines[message.line - 1].size() + 1);
  }
}

void check_listing(const Assembly& assembly, const std::vector<AssemblySource>& sources) {
  std::size_t file = 0;
  std::size_t line = 0;
  for (const AssemblyListingLine& entry : assembly.listing) {
    while (file < sources.size() && sources[file].name != entry.file) {
      ++file;
      line = 0;
    }
    FUZZ_CHECK(file < sources.size());
    FUZZ_CHECK(entry.line >= line);
    line = entry.line;
    FUZZ_CHECK(entry.location.has_value() == entry.word.has_value());
    if (assembly.ok() && entry.location) {
      FUZZ_CHECK(*entry.location <= kAddressMask);
      FUZZ_CHECK(assembly.memory.loaded(*entry.location));
      FUZZ_CHECK(assembly.memory.word(*entry.location) == *entry.word);
    }
  }
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tapewise;
  using namespace tapewise::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<AssemblySource> sources = sources_of(text);
  const Assembly assembly = assemble(sources);
  if (!assembly.ok()) {
    FUZZ_CHECK(assembly.memory.size() == 0);
    FUZZ_CHECK(!assembly.start.has_value());
  }
  check_messages(assembly, sources);
  check_listing(assembly, sources);
  FUZZ_CHECK(same(assembly, assemble(sources)));
  // CR LF line ends read as LF, where the source has no CR of its own.
  if (text.find('\r') == std::string_view::npos && sources.size() == 1) {
    std::string crlf;
    for (const char c : text) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    FUZZ_CHECK(same(assembly, assemble(std::vector<AssemblySource>{{"a.mac", crlf}})));
  }
  return 0;
}
