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

// A name, lower case, with its value as the assembler has it; a name it
// lacks counts as 0, and the sum then shows the form is wrong.
struct Symbol {
  std::string name;
  std::uint32_t value = 0;
};

Symbol symbol(std::string_view name) {
  Symbol found{lower(name), 0};
  found.value = assembler::permanent_symbol(found.name).value_or(0);
  return found;
}

template <class Named, std::size_t N>
std::array<Symbol, N> symbols_of(const std::array<Named, N>& table) {
  std::array<Symbol, N> found;
  for (std::size_t i = 0; i < N; ++i) found[i] = symbol(table[i].name);
  return found;
}

// Every name a form is made of, looked up once: a source is thousands of
// words, each of a few names.
struct Symbols {
  Symbol i = symbol("i");
  Symbol skp = symbol("skp");
  Symbol sft = symbol("sft");
  Symbol iot = symbol("iot");
  Symbol spc = symbol("spc");
  Symbol opr = symbol("opr");
  Symbol jda = symbol("jda");
  Symbol cal = symbol("cal");
  Symbol szs = symbol("szs");
  Symbol szf = symbol("szf");
  Symbol clf = symbol("clf");
  Symbol stf = symbol("stf");
  Symbol clo = symbol("clo");
  std::array<Symbol, 040> addressed;  // by opcode, empty where none
  std::array<Symbol, 020> shifts;     // by bits 5-8, empty where none
  std::array<Symbol, 10> counts;      // 1s to 9s, at 1 to 9
  std::array<Symbol, names::kSkipConditions.size()> conditions = symbols_of(names::kSkipConditions);
  std::array<Symbol, names::kOperations.size()> operations = symbols_of(names::kOperations);
  std::array<Symbol, names::kSpecialOperations.size()> special =
      symbols_of(names::kSpecialOperations);
  std::array<Symbol, names::kFlipFlops.size()> flip_flops = symbols_of(names::kFlipFlops);
  std::array<Symbol, names::kIotDevices.size()> devices = symbols_of(names::kIotDevices);
  std::array<Symbol, names::kIotCommands.size()> commands = symbols_of(names::kIotCommands);

  Symbols() {
    for (std::size_t opcode = 0; opcode < addressed.size(); ++opcode) {
      if (!names::kAddressed[opcode].empty()) addressed[opcode] = symbol(names::kAddressed[opcode]);
    }
    for (std::uint32_t kind = 0; kind < shifts.size(); ++kind) {
      const std::uint32_t registers = kind & 3;
      if (registers == 0) continue;
      std::string name;
      name += (kind & names::kShiftNotRotate) != 0 ? 's' : 'r';
      name += names::kShiftRegisters[registers - 1];
      name += (kind & names::kShiftRight) != 0 ? 'r' : 'l';
      shifts[kind] = symbol(name);
    }
    for (std::size_t ones = 1; ones < counts.size(); ++ones)
      counts[ones] = symbol(std::string{static_cast<char>('0' + ones), 's'});
  }
};

const Symbols& symbols() {
  static const Symbols all;
  return all;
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
  void add_name(const Symbol& name) { add(name.name, name.value); }
  void add_number(std::uint32_t number) { add(octal(number), number); }
  // "-name", directly after what is there.
  void subtract_name(const Symbol& name) {
    text_ += '-';
    text_ += name.name;
    sum_ = ones_complement::subtract(sum_, name.value);
  }
  // A name of a group, whose value holds the group's opcode: after the
  // first, the opcode is taken away again.
  void add_to_group(std::string_view syllables, std::uint32_t value, const Symbol& group) {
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
std::uint32_t add_bit_names(Builder& form, std::uint32_t bits, const std::array<Symbol, N>& table,
                            const Symbol& group) {
  std::array<bool, N> taken{};
  for (const int most : {2, 1}) {
    for (std::size_t i = 0; i < N; ++i) {
      const std::uint32_t covers = table[i].value & kGroupBits;
      if (covers == 0 || std::popcount(covers) < most || (bits & covers) != covers) continue;
      taken[i] = true;
      bits &= ~covers;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (taken[i]) form.add_to_group(table[i].name, table[i].value, group);
  }
  return bits;
}

// What no name took, as a number after the names, or after the bare group.
void add_rest(Builder& form, std::uint32_t rest, const Symbol& group) {
  if (!form.grouped()) form.add_name(group);
  if (rest != 0) form.add_number(rest);
}

std::optional<MacroForm> skip(std::uint32_t word) {
  const Symbols& all = symbols();
  Builder form;
  // "spa sma szo i" skips never and clears the overflow on the way: MACRO
  // has a name for that word alone.
  if (word == all.clo.value) {
    form.add_name(all.clo);
    return std::move(form).form_of(word);
  }
  const std::uint32_t rest = add_bit_names(form, word & 07700, all.conditions, all.skp);
  // A sense switch that must be off is szs and its number times 010, as
  // spacewar's "senseswitch" macro writes it; a program flag szf and its
  // number.
  const std::uint32_t sense_switch = word & 070;
  const std::uint32_t flag = word & 07;
  if (sense_switch != 0)
    form.add_to_group("szs " + octal(sense_switch), all.szs.value + sense_switch, all.skp);
  if (flag != 0) form.add_to_group("szf " + octal(flag), all.szf.value + flag, all.skp);
  add_rest(form, rest, all.skp);
  if ((word & names::kIndirect) != 0) form.add_name(all.i);
  return std::move(form).form_of(word);
}

// The shift group: the name says rotate or shift, the registers and the
// way; the count is the number of ones in bits 9-17, ns where they are n
// at the bottom, as it is usually written, else the bits in octal.
std::optional<MacroForm> shift(std::uint32_t word) {
  const Symbols& all = symbols();
  const std::uint32_t kind = (word >> 9) & 017;
  const std::uint32_t count = word & 0777;
  Builder form;
  if (all.shifts[kind].name.empty()) {
    // No register to shift: the simulator names only the bare group.
    if ((word & kGroupBits) == 0) form.add_name(all.sft);
    return std::move(form).form_of(word);
  }
  form.add_name(all.shifts[kind]);
  if (count != 0 && std::has_single_bit(count + 1)) {
    form.add_name(all.counts[static_cast<std::size_t>(std::countr_one(count))]);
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
  const Symbols& all = symbols();
  Builder form;
  const std::uint32_t code = word & kGroupBits;
  for (std::size_t i = 0; i < names::kIotCommands.size(); ++i) {
    if (names::kIotCommands[i].code != code) continue;
    form.add_name(all.commands[i]);
    return std::move(form).form_of(word);
  }
  const bool waits = (word & names::kIndirect) != 0;
  for (std::size_t i = 0; i < names::kIotDevices.size(); ++i) {
    if (names::kIotDevices[i].code != (word & 077)) continue;
    const Symbol& device = all.devices[i];
    form.add_name(device);
    const bool name_waits = (device.value & names::kIndirect) != 0;
    if (waits && !name_waits) form.add_name(all.i);
    if (!waits && name_waits) form.subtract_name(all.i);
    if ((word & 07700) != 0) form.add_number(word & 07700);
    return std::move(form).form_of(word);
  }
  form.add_name(all.iot);
  if (waits) form.add_name(all.i);
  if ((word & kAddressMask) != 0) form.add_number(word & kAddressMask);
  return std::move(form).form_of(word);
}

// The operate group: the operations of bits 5-13, then a program flag
// cleared (1-7) or set (011-017) by clf or stf and its number.
std::optional<MacroForm> operate(std::uint32_t word) {
  const Symbols& all = symbols();
  Builder form;
  const std::uint32_t flag = word & 07;
  // 010 without a flag sets none, and the simulator shows the word in
  // octal.
  if (flag == 0 && (word & names::kSetFlag) != 0) return std::nullopt;
  const std::uint32_t rest = add_bit_names(form, word & 017760, all.operations, all.opr);
  if (flag != 0) {
    const Symbol& name = (word & names::kSetFlag) != 0 ? all.stf : all.clf;
    form.add_to_group(name.name + " " + octal(flag), name.value + flag, all.opr);
  }
  add_rest(form, rest, all.opr);
  return std::move(form).form_of(word);
}

// The PDP-1D's special group: its operations, the flip-flops, and the
// indirect bit.
std::optional<MacroForm> special(std::uint32_t word) {
  const Symbols& all = symbols();
  Builder form;
  std::uint32_t rest = add_bit_names(form, word & 07774, all.special, all.spc);
  rest |= add_bit_names(form, word & 3, all.flip_flops, all.spc);
  add_rest(form, rest, all.spc);
  if ((word & names::kIndirect) != 0) form.add_name(all.i);
  return std::move(form).form_of(word);
}

std::optional<MacroForm> memory_reference(std::uint32_t word) {
  const Symbols& all = symbols();
  const std::uint32_t opcode = word >> 13;
  const bool indirect = (word & names::kIndirect) != 0;
  if (all.addressed[opcode].name.empty()) return std::nullopt;
  Builder form;
  const std::uint32_t address = word & kAddressMask;
  if (opcode == names::kCalJda) {
    // Opcode 07 with the indirect bit is jda, whose name holds that bit;
    // cal's address is no reference (it always calls 100), so it is
    // written as a number.
    if (indirect) {
      form.add_name(all.jda);
      form.address(address);
    } else {
      form.add_name(all.cal);
      if (address != 0) form.add_number(address);
    }
    return std::move(form).form_of(word);
  }
  form.add_name(all.addressed[opcode]);
  if (indirect) form.add_name(all.i);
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

std::optional<std::string> data_comment(std::uint32_t word) {
  word &= kWordMask;
  constexpr std::uint32_t kSign = 0400000;
  // Longer than "sza spi-skp sma-skp i": more names than an instruction of
  // the skip or operate group is written with.
  constexpr std::size_t kLongestInstruction = 24;
  // The negative number whose ones' complement the word is, as MACRO
  // writes it: "-20000" assembles to 757777.
  const auto negative = [word]() -> std::optional<std::string> {
    if ((word & kSign) == 0 || word == kWordMask) return std::nullopt;
    // Appended, not "-" + octal(...), which g++ 12 at -O3 takes for an
    // overlapping copy and warns of.
    std::string text(1, '-');
    text += octal(kWordMask - word);
    return text;
  };
  if (word >> 13 == names::kSpecial) return negative();
  const std::optional<MacroForm> form = macro_form(word);
  if (!form) return negative();
  std::string text = numeric_text(*form);
  if (text.size() > kLongestInstruction) return negative();
  return text;
}

}  // namespace tapewise::source
