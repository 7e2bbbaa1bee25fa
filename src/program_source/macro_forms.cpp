// A word as MACRO writes it. The names are the disassembler's
// (program/instruction_names.h) and their values the assembler's own
// permanent symbols, so a form means to the assembler what it says. MACRO
// adds the syllables of an expression in ones' complement, so a form is
// built up a syllable at a time with its value, and kept only if the sum
// is the word: each name of a group holds the group's opcode, which a
// second name adds again and "-skp" or "-opr" takes away ("sza spi-skp" is
// 640100 + 642000 - 640000).
//
//   word 652100:  opcode 032, the skip group; I; SZA (0100) and SPI (02000)
//                 -> "sza spi-skp i"
#include "program_source/macro_forms.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assembler/ones_complement.h"
#include "assembler/permanent_symbols.h"
#include "program/instruction_names.h"
#include "tapewise/octal.h"

namespace tapewise::source {
namespace {

namespace names = instruction_names;

constexpr std::uint32_t kWordMask = 0777777;
constexpr std::uint32_t kAddressMask = 07777;
constexpr std::uint32_t kGroupBits = 017777;  // all but the opcode

std::string lower(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A name's value as the assembler has it; a name it lacks counts as 0, and
// the sum then shows the form is wrong.
std::uint32_t value_of(std::string_view name) {
  return assembler::permanent_symbol(name).value_or(0);
}

// A form as it is built, and the sum of its syllables so far.
class Builder {
 public:
  // Syllables joined by a blank, which MACRO adds.
  void add(std::string_view syllables, std::uint32_t value) {
    if (!text_.empty()) text_ += ' ';
    text_ += syllables;
    sum_ = ones_complement::add(sum_, value);
  }
  void add_name(std::string_view name) { add(name, value_of(name)); }
  void add_number(std::uint32_t number) { add(octal(number), number); }
  // "-name", directly after what is there.
  void subtract_name(std::string_view name) {
    text_ += '-';
    text_ += name;
    sum_ = ones_complement::subtract(sum_, value_of(name));
  }
  // A name of a group, whose value holds the group's opcode: after the
  // first, the opcode is taken away again.
  void add_to_group(std::string_view syllables, std::uint32_t value, std::string_view group) {
    const bool first = !grouped_;
    grouped_ = true;
    add(syllables, value);
    if (!first) subtract_name(group);
  }
  bool grouped() const { return grouped_; }
  // The address a memory reference names: its tag's value, which the writer
  // puts after the text.
  void address(std::uint32_t address) {
    address_ = address;
    sum_ = ones_complement::add(sum_, address);
  }

  // The form, if it is the word; a sum of zero is none, since the adder
  // may give either of the two zeros for it.
  std::optional<MacroForm> form_of(std::uint32_t word) && {
    if (sum_ != word || word == 0 || word == kWordMask) return std::nullopt;
    return MacroForm{std::move(text_), address_};
  }

 private:
  std::string text_;
  std::uint32_t sum_ = 0;
  bool grouped_ = false;
  std::optional<std::uint32_t> address_;
};

// The names of a group's bits that the word's bits hold, in the order of
// names: a name that stands for more bits than one (the assembler's lat
// is cla and the test word) is taken first where all its bits are there.
// Returns the bits that no name took.
template <std::size_t N>
std::uint32_t add_bit_names(Builder& form, std::uint32_t bits,
                            const std::array<names::BitName, N>& table, std::string_view group) {
  const std::uint32_t opcode = value_of(group);
  std::array<std::string, N> name{};
  std::array<std::uint32_t, N> covers{};
  std::array<bool, N> taken{};
  for (std::size_t i = 0; i < N; ++i) {
    name[i] = lower(table[i].name);
    covers[i] = value_of(name[i]) & kGroupBits;
  }
  for (const int most : {2, 1}) {
    for (std::size_t i = 0; i < N; ++i) {
      if (covers[i] == 0 || std::popcount(covers[i]) < most || (bits & covers[i]) != covers[i])
        continue;
      taken[i] = true;
      bits &= ~covers[i];
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (taken[i]) form.add_to_group(name[i], opcode | covers[i], group);
  }
  return bits;
}

// What no name took, as a number after the names, or after the bare group.
void add_rest(Builder& form, std::uint32_t rest, std::string_view group) {
  if (!form.grouped()) form.add_name(group);
  if (rest != 0) form.add_number(rest);
}

std::optional<MacroForm> skip(std::uint32_t word) {
  Builder form;
  // "spa sma szo i" skips never and clears the overflow on the way: MACRO
  // has a name for that word alone.
  if (word == value_of("clo")) {
    form.add_name("clo");
    return std::move(form).form_of(word);
  }
  const std::uint32_t rest = add_bit_names(form, word & 07700, names::kSkipConditions, "skp");
  // A sense switch that must be off is szs and its number times 010, as
  // spacewar's "senseswitch" macro writes it; a program flag szf and its
  // number.
  const std::uint32_t sense_switch = word & 070;
  const std::uint32_t flag = word & 07;
  if (sense_switch != 0)
    form.add_to_group("szs " + octal(sense_switch), value_of("szs") + sense_switch, "skp");
  if (flag != 0) form.add_to_group("szf " + octal(flag), value_of("szf") + flag, "skp");
  add_rest(form, rest, "skp");
  if ((word & names::kIndirect) != 0) form.add_name("i");
  return std::move(form).form_of(word);
}

// The shift group: the name says rotate or shift, the registers and the
// way; the count is the number of ones in bits 9-17, ns where they are n
// at the bottom, as it is usually written, else the bits in octal.
std::optional<MacroForm> shift(std::uint32_t word) {
  const std::uint32_t kind = (word >> 9) & 017;
  const std::uint32_t registers = kind & 3;
  const std::uint32_t count = word & 0777;
  Builder form;
  if (registers == 0) {
    // No register to shift: the simulator names only the bare group.
    if ((word & kGroupBits) == 0) form.add_name("sft");
    return std::move(form).form_of(word);
  }
  std::string name;
  name += (kind & names::kShiftNotRotate) != 0 ? 's' : 'r';
  name += static_cast<char>(
      std::tolower(static_cast<unsigned char>(names::kShiftRegisters[registers - 1])));
  name += (kind & names::kShiftRight) != 0 ? 'r' : 'l';
  form.add_name(name);
  if (count != 0 && std::has_single_bit(count + 1)) {
    form.add_name(std::string{static_cast<char>('0' + std::countr_one(count)), 's'});
  } else if (count != 0) {
    form.add_number(count);
  }
  return std::move(form).form_of(word);
}

// An in-out transfer: a command by its name; a device by its name, with
// the wait (the indirect bit) put in or taken out where the name does not
// already say it (the assembler's dpy waits, so 720007 is "dpy-i"), and
// the device's own bits in octal; any other as iot and its bits.
std::optional<MacroForm> iot(std::uint32_t word) {
  Builder form;
  const std::uint32_t code = word & kGroupBits;
  for (const names::IotName& command : names::kIotCommands) {
    if (command.code != code) continue;
    form.add_name(lower(command.name));
    return std::move(form).form_of(word);
  }
  const bool waits = (word & names::kIndirect) != 0;
  for (const names::IotName& device : names::kIotDevices) {
    if (device.code != (word & 077)) continue;
    const std::string name = lower(device.name);
    form.add_name(name);
    const bool name_waits = (value_of(name) & names::kIndirect) != 0;
    if (waits && !name_waits) form.add_name("i");
    if (!waits && name_waits) form.subtract_name("i");
    if ((word & 07700) != 0) form.add_number(word & 07700);
    return std::move(form).form_of(word);
  }
  form.add_name("iot");
  if (waits) form.add_name("i");
  if ((word & kAddressMask) != 0) form.add_number(word & kAddressMask);
  return std::move(form).form_of(word);
}

// The operate group: the operations of bits 5-13, then a program flag
// cleared (1-7) or set (011-017) by clf or stf and its number.
std::optional<MacroForm> operate(std::uint32_t word) {
  Builder form;
  const std::uint32_t flag = word & 07;
  // 010 without a flag sets none, and the simulator shows the word in
  // octal.
  if (flag == 0 && (word & names::kSetFlag) != 0) return std::nullopt;
  const std::uint32_t rest = add_bit_names(form, word & 017760, names::kOperations, "opr");
  if (flag != 0) {
    const std::string_view name = (word & names::kSetFlag) != 0 ? "stf" : "clf";
    form.add_to_group(std::string(name) + " " + octal(flag), value_of(name) + flag, "opr");
  }
  add_rest(form, rest, "opr");
  return std::move(form).form_of(word);
}

// The PDP-1D's special group: its operations, the flip-flops, and the
// indirect bit.
std::optional<MacroForm> special(std::uint32_t word) {
  Builder form;
  std::uint32_t rest = add_bit_names(form, word & 07774, names::kSpecialOperations, "spc");
  rest |= add_bit_names(form, word & 3, names::kFlipFlops, "spc");
  add_rest(form, rest, "spc");
  if ((word & names::kIndirect) != 0) form.add_name("i");
  return std::move(form).form_of(word);
}

std::optional<MacroForm> memory_reference(std::uint32_t word) {
  const std::uint32_t opcode = word >> 13;
  const bool indirect = (word & names::kIndirect) != 0;
  if (names::kAddressed[opcode].empty()) return std::nullopt;
  Builder form;
  const std::uint32_t address = word & kAddressMask;
  if (opcode == names::kCalJda) {
    // Opcode 07 with the indirect bit is jda, whose name holds that bit;
    // cal's address is no reference (it always calls 100), so it is
    // written as a number.
    if (indirect) {
      form.add_name("jda");
      form.address(address);
    } else {
      form.add_name("cal");
      if (address != 0) form.add_number(address);
    }
    return std::move(form).form_of(word);
  }
  form.add_name(lower(names::kAddressed[opcode]));
  if (indirect) form.add_name("i");
  if (opcode == names::kLaw) {
    // law's address is a number, which it loads.
    if (address != 0) form.add_number(address);
  } else {
    form.address(address);
  }
  return std::move(form).form_of(word);
}

}  // namespace

std::optional<MacroForm> macro_form(std::uint32_t word) {
  word &= kWordMask;
  switch (word >> 13) {
    case names::kSkip: return skip(word);
    case names::kShift: return shift(word);
    case names::kIot: return iot(word);
    case names::kSpecial: return special(word);
    case names::kOperate: return operate(word);
    default: return memory_reference(word);
  }
}

std::string numeric_text(const MacroForm& form) {
  if (!form.address) return form.text;
  return form.text + ' ' + octal(*form.address);
}

}  // namespace tapewise::source
