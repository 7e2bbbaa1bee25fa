// MACRO's permanent symbols: the instruction names, the indirect bit and
// the shift counts, which every source may use without defining them.
#ifndef TAPEWISE_ASSEMBLER_PERMANENT_SYMBOLS_H
#define TAPEWISE_ASSEMBLER_PERMANENT_SYMBOLS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tapewise::assembler {

// The hash of the assembler's tables of names: FNV-1a, quick for names of
// a few letters, and taking a string_view where the table holds strings.
// A type of the library's own also keeps the tables' code out of its
// exports, where a table of std types alone would put it.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept {
    std::uint64_t hash = 0xcbf29ce484222325U;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3U;
    return static_cast<std::size_t>(hash);
  }
};

// Names compared a letter at a time, which for names of a few letters is
// quicker than a call of memcmp.
constexpr bool same_name(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t n = 0; n < a.size(); ++n) {
    if (a[n] != b[n]) return false;
  }
  return true;
}
struct NameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return same_name(a, b); }
};

// The value of a permanent symbol (lower case, as sources write them), or
// nothing for a name that is none.
std::optional<std::uint32_t> permanent_symbol(std::string_view name);

struct PermanentSymbol {
  std::string name;
  std::uint32_t value;
};
// All of them, for an assembler's own table.
const std::vector<PermanentSymbol>& permanent_symbols();

}  // namespace tapewise::assembler

#endif  // TAPEWISE_ASSEMBLER_PERMANENT_SYMBOLS_H
