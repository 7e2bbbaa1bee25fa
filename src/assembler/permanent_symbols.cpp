// The permanent symbols are made from the same tables that name a word as
// an instruction (program/instruction_names.h), so the assembler reads
// every name the disassembler writes, as the word it names.
#include "assembler/permanent_symbols.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "program/instruction_names.h"

namespace tapewise::assembler {
namespace {

using Table = std::unordered_map<std::string, std::uint32_t, NameHash, NameEqual>;

std::string digit(std::uint32_t n) { return std::string(1, static_cast<char>('0' + n)); }

std::string lower(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

constexpr std::uint32_t group(std::uint32_t opcode) { return opcode << 13; }

void add_addressed(Table& table) {
  namespace names = instruction_names;
  for (std::uint32_t opcode = 0; opcode < names::kAddressed.size(); ++opcode) {
    if (!names::kAddressed[opcode].empty()) table[lower(names::kAddressed[opcode])] = group(opcode);
  }
  table["jda"] = group(names::kCalJda) | names::kIndirect;
  // The multiply and divide steps of the machines without the hardware
  // multiply, which share its opcodes.
  table["mus"] = table["mul"];
  table["dis"] = table["div"];
}

// One name for each condition, sense switch and flag, and the bare group.
void add_skips(Table& table) {
  namespace names = instruction_names;
  const std::uint32_t skp = group(names::kSkip);
  for (const names::BitName& condition : names::kSkipConditions) {
    table[lower(condition.name)] = skp | condition.bit;
  }
  for (std::uint32_t n = 1; n <= 7; ++n) {
    table["szs" + digit(n)] = skp | (n << 3);
    table["szf" + digit(n)] = skp | n;
  }
  table["sz3"] = skp | 3;
  table["clo"] = 0651600;
  table["szs"] = skp;
  table["szf"] = skp;
  table["skp"] = skp;
  table["skip"] = skp;
}

// ral, rar, sal, ... scr: rotate or shift, AC, IO or both, left or right;
// the count is added as one of 1s ... 9s.
void add_shifts(Table& table) {
  namespace names = instruction_names;
  const std::uint32_t sft = group(names::kShift);
  for (std::uint32_t registers = 1; registers <= 3; ++registers) {
    for (const std::uint32_t kind : {0U, names::kShiftNotRotate}) {
      for (const std::uint32_t way : {0U, names::kShiftRight}) {
        std::string name;
        name += kind != 0 ? 's' : 'r';
        name += static_cast<char>(
            std::tolower(static_cast<unsigned char>(names::kShiftRegisters[registers - 1])));
        name += way != 0 ? 'r' : 'l';
        table[name] = sft | ((registers | kind | way) << 9);
      }
    }
  }
  table["sft"] = sft;
  std::uint32_t ones = 0;
  for (std::uint32_t n = 1; n <= 9; ++n) {
    ones = (ones << 1) | 1;
    table[digit(n) + "s"] = ones;
  }
}

void add_iots(Table& table) {
  namespace names = instruction_names;
  const std::uint32_t iot = group(names::kIot);
  for (const names::IotName& device : names::kIotDevices) {
    table[lower(device.name)] = iot | device.code;
  }
  // MACRO gave the devices that a program waits for the wait bit in their
  // names: dpy is 730007 (spacewar's "dpy-4000" is 724007), tyi, which
  // waits for a key, has none.
  for (const char* waits : {"rpa", "rpb", "tyo", "ppa", "ppb", "dpy"})
    table[waits] |= names::kIndirect;
  for (const names::IotName& command : names::kIotCommands) {
    table[lower(command.name)] = iot | command.code;
  }
  table["iot"] = iot;
}

void add_operates(Table& table) {
  namespace names = instruction_names;
  const std::uint32_t opr = group(names::kOperate);
  for (const names::BitName& operation : names::kOperations) {
    table[lower(operation.name)] = opr | operation.bit;
  }
  for (std::uint32_t n = 1; n <= 7; ++n) {
    table["clf" + digit(n)] = opr | n;
    table["stf" + digit(n)] = opr | names::kSetFlag | n;
  }
  // MACRO's lat and lap load the AC, so they clear it first: spacewar's
  // "lat" is 762200 on its tape, where the bit alone is 762000.
  table["lat"] |= 0200;
  table["lap"] |= 0200;
  table["clf"] = opr;
  table["stf"] = opr | names::kSetFlag;
  table["swp"] = opr | 060;
  table["opr"] = opr;
  const std::uint32_t spc = group(names::kSpecial);
  for (const names::BitName& operation : names::kSpecialOperations) {
    table[lower(operation.name)] = spc | operation.bit;
  }
  for (const names::BitName& flip_flop : names::kFlipFlops) {
    table[lower(flip_flop.name)] = spc | flip_flop.bit;
  }
  table["ff3"] = spc | 3;
  table["spc"] = spc;
}

Table make_table() {
  Table table;
  add_addressed(table);
  add_skips(table);
  add_shifts(table);
  add_iots(table);
  add_operates(table);
  table["i"] = instruction_names::kIndirect;
  return table;
}

const Table& table() {
  static const Table made = make_table();
  return made;
}

}  // namespace

const std::vector<PermanentSymbol>& permanent_symbols() {
  static const std::vector<PermanentSymbol> all = [] {
    std::vector<PermanentSymbol> symbols;
    for (const auto& [name, value] : table()) symbols.push_back({name, value});
    return symbols;
  }();
  return all;
}

std::optional<std::uint32_t> permanent_symbol(std::string_view name) {
  const Table& names = table();
  const auto found = names.find(name);
  if (found == names.end()) return std::nullopt;
  return found->second;
}

}  // namespace tapewise::assembler
