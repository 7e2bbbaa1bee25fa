// A word as MACRO writes it. MACRO adds the values of the syllables of an
// expression in ones' complement, so a form is built up one syllable at a
// time with its value, and kept only if the sum is the word: the groups'
// names each hold the group's opcode, which a second name adds again and
// "-skp" or "-opr" takes away ("sza spi-skp" is 640100 + 642000 - 640000).
//
//   word 652100:  opcode 032, the skip group; I; SZA (0100) and SPI (02000)
//                 -> "sza spi-skp i"
#include "program_source/macro_forms.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tapewise/octal.h"

namespace tapewise::source {
namespace {

constexpr std::uint32_t kWordMask = 0777777;
constexpr std::uint32_t kIndirect = 010000;
constexpr std::uint32_t kAddressMask = 07777;

constexpr std::uint32_t negate(std::uint32_t value) { return ~value & kWordMask; }

static_assert(ones_add(0640100, ones_add(0642000, negate(0640000))) == 0642100);
static_assert(ones_add(0777776, 2) == 1, "the carry out of bit 0 comes in at bit 17");

// A form as it is built, and the sum of its syllables so far.
class Builder {
 public:
  // Syllables joined by blanks, which MACRO adds.
  void add(std::string_view syllables, std::uint32_t value) {
    if (!text_.empty()) text_ += ' ';
    text_ += syllables;
    sum_ = ones_add(sum_, value);
  }
  // "-name", directly after what is there.
  void subtract(std::string_view name, std::uint32_t value) {
    text_ += '-';
    text_ += name;
    sum_ = ones_add(sum_, negate(value));
  }
  // A name of a group after the first: the group's opcode, which the name
  // holds, is taken away again.
  void add_to_group(std::string_view name, std::uint32_t value, std::string_view group,
                    std::uint32_t opcode) {
    const bool first = text_.empty();
    add(name, value);
    if (!first) subtract(group, opcode);
  }
  // The address a memory reference names: its tag's value, which the writer
  // puts after the text.
  void address(std::uint32_t address) {
    address_ = address;
    sum_ = ones_add(sum_, address);
  }

  // The form, if it is the word; a sum of zero is none, since MACRO may
  // give either of the two zeros for it.
  std::optional<MacroForm> form_of(std::uint32_t word) && {
    if (sum_ != word || word == 0 || word == kWordMask) return std::nullopt;
    return MacroForm{std::move(text_), address_};
  }

 private:
  std::string text_;
  std::uint32_t sum_ = 0;
  std::optional<std::uint32_t> address_;
};

struct BitName {
  std::uint32_t bit;
  std::string_view name;
};

// The instructions with an address, by opcode (bits 0-4), as MACRO names
// them; empty where the opcode is a group of its own or no instruction.
// Opcode 07 is cal, or jda with the indirect bit; 034 is law.
constexpr std::array<std::string_view, 040> kAddressed = {
    "",    "and", "ior", "xor", "xct", "",    "",    "cal",  // 00-07
    "lac", "lio", "dac", "dap", "dip", "dio", "dzm", "",     // 10-17
    "add", "sub", "idx", "isp", "sad", "sas", "mul", "div",  // 20-27
    "jmp", "jsp", "",    "",    "law", "",    "",    "",     // 30-37
};
constexpr std::uint32_t kCalJda = 07;
constexpr std::uint32_t kLaw = 034;
constexpr std::uint32_t kSkip = 032;
constexpr std::uint32_t kShift = 033;
constexpr std::uint32_t kIot = 035;
constexpr std::uint32_t kOperate = 037;

constexpr std::uint32_t kSkipOpcode = 0640000;
constexpr std::uint32_t kShiftOpcode = 0660000;
constexpr std::uint32_t kIotOpcode = 0720000;
constexpr std::uint32_t kOperateOpcode = 0760000;

// The skip group's conditions, skipping when any holds (or, with the
// indirect bit, when none does).
constexpr std::array<BitName, 6> kSkipConditions = {{
    {00100, "sza"},
    {00200, "spa"},
    {00400, "sma"},
    {01000, "szo"},
    {02000, "spi"},
    {04000, "sni"},
}};

std::optional<MacroForm> skip(std::uint32_t word) {
  Builder form;
  for (const BitName& condition : kSkipConditions) {
    if ((word & condition.bit) != 0) {
      form.add_to_group(condition.name, kSkipOpcode | condition.bit, "skp", kSkipOpcode);
    }
  }
  // A sense switch that must be off is szs and its number times 010, as
  // spacewar's "senseswitch" macro writes it; a program flag is szf and its
  // number.
  const std::uint32_t sense_switch = word & 070;
  const std::uint32_t flag = word & 07;
  if (sense_switch != 0) {
    form.add_to_group("szs " + octal(sense_switch), kSkipOpcode | sense_switch, "skp", kSkipOpcode);
  }
  if (flag != 0) form.add_to_group("szf " + octal(flag), kSkipOpcode | flag, "skp", kSkipOpcode);
  if ((word & 07777) == 0) form.add("skp", kSkipOpcode);
  if ((word & kIndirect) != 0) form.add("i", kIndirect);
  return std::move(form).form_of(word);
}

// The shift group by bits 5-8: right (010), shift rather than rotate (04),
// and the registers, 1 AC, 2 IO, 3 both.
constexpr std::array<std::string_view, 020> kShifts = {
    "", "ral", "ril", "rcl", "", "sal", "sil", "scl",
    "", "rar", "rir", "rcr", "", "sar", "sir", "scr",
};

// The count is the number of ones in bits 9-17; ns is n of them at the
// bottom, the count as it is usually written.
std::string shift_count(std::uint32_t count) {
  for (unsigned ones = 1; ones <= 9; ++ones) {
    if (count == (1U << ones) - 1) return std::string{static_cast<char>('0' + ones), 's'};
  }
  return octal(count);
}

std::optional<MacroForm> shift(std::uint32_t word) {
  const std::uint32_t kind = (word >> 9) & 017;
  const std::uint32_t count = word & 0777;
  Builder form;
  if (kShifts[kind].empty()) {
    // No register to shift: the simulator names only the bare group.
    if ((word & 017777) == 0) form.add("sft", kShiftOpcode);
    return std::move(form).form_of(word);
  }
  form.add(kShifts[kind], kShiftOpcode | kind << 9);
  if (count != 0) form.add(shift_count(count), count);
  return std::move(form).form_of(word);
}

// An in-out transfer: iot, the indirect bit that waits for the device, and
// the device's bits in octal.
std::optional<MacroForm> iot(std::uint32_t word) {
  Builder form;
  form.add("iot", kIotOpcode);
  if ((word & kIndirect) != 0) form.add("i", kIndirect);
  if ((word & 07777) != 0) form.add(octal(word & 07777), word & 07777);
  return std::move(form).form_of(word);
}

// The operate group: each of bits 5-13 an operation; bits 14-17 clear
// (1-7) or set (011-017) a program flag.
constexpr std::array<BitName, 9> kOperations = {{
    {000020, "lia"},
    {000040, "lai"},
    {000100, "lap"},
    {000200, "cla"},
    {000400, "hlt"},
    {001000, "cma"},
    {002000, "lat"},
    {004000, "cli"},
    {010000, "cmi"},
}};

std::optional<MacroForm> operate(std::uint32_t word) {
  constexpr std::uint32_t kSetFlag = 010;
  Builder form;
  if ((word & 017777) == 0) {
    form.add("opr", kOperateOpcode);
    return std::move(form).form_of(word);
  }
  const std::uint32_t flag = word & 07;
  // 010 without a flag sets none, and the simulator shows the word in
  // octal.
  if (flag == 0 && (word & kSetFlag) != 0) return std::nullopt;
  for (const BitName& operation : kOperations) {
    if ((word & operation.bit) != 0) {
      form.add_to_group(operation.name, kOperateOpcode | operation.bit, "opr", kOperateOpcode);
    }
  }
  if (flag != 0) {
    const bool set = (word & kSetFlag) != 0;
    form.add_to_group(std::string(set ? "stf " : "clf ") + octal(flag),
                      kOperateOpcode | (word & 017), "opr", kOperateOpcode);
  }
  return std::move(form).form_of(word);
}

std::optional<MacroForm> memory_reference(std::uint32_t word) {
  const std::uint32_t opcode = word >> 13;
  const bool indirect = (word & kIndirect) != 0;
  const std::string_view name = kAddressed[opcode];
  if (name.empty()) return std::nullopt;
  Builder form;
  const std::uint32_t address = word & kAddressMask;
  if (opcode == kCalJda) {
    // Opcode 07 with the indirect bit is jda, whose name holds that bit;
    // cal's address is no reference (it always calls 100), nor is law's
    // (a number), so both are written as numbers.
    if (indirect) {
      form.add("jda", 0170000);
      form.address(address);
    } else {
      form.add("cal " + octal(address), 0160000 | address);
    }
    return std::move(form).form_of(word);
  }
  form.add(name, opcode << 13);
  if (indirect) form.add("i", kIndirect);
  if (opcode == kLaw) {
    if (address != 0) form.add(octal(address), address);
  } else {
    form.address(address);
  }
  return std::move(form).form_of(word);
}

}  // namespace

std::optional<MacroForm> macro_form(std::uint32_t word) {
  word &= kWordMask;
  switch (word >> 13) {
    case kSkip: return skip(word);
    case kShift: return shift(word);
    case kIot: return iot(word);
    case kOperate: return operate(word);
    default: return memory_reference(word);
  }
}

std::string numeric_text(const MacroForm& form) {
  if (!form.address) return form.text;
  return form.text + ' ' + octal(*form.address);
}

}  // namespace tapewise::source
