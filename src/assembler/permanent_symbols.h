// MACRO's permanent symbols: the instruction names, the indirect bit and
// the shift counts, which every source may use without defining them.
#ifndef TAPEWISE_ASSEMBLER_PERMANENT_SYMBOLS_H
#define TAPEWISE_ASSEMBLER_PERMANENT_SYMBOLS_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace tapewise::assembler {

// The value of a permanent symbol (lower case, as sources write them), or
// nothing for a name that is none.
std::optional<std::uint32_t> permanent_symbol(std::string_view name);

}  // namespace tapewise::assembler

#endif  // TAPEWISE_ASSEMBLER_PERMANENT_SYMBOLS_H
