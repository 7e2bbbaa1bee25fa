// The source of a program: which words the machine runs, found by
// following it from its start; a name for each address those words refer
// to; then the words in order, the ones it runs as instructions and the
// rest as octal, and a cross-reference of the names.
#include "program_source/writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_source/macro_forms.h"
#include "tapewise/octal.h"

namespace tapewise::source {
namespace {

constexpr std::uint32_t kIndirect = 010000;

// What the program does with an address, one bit each.
enum Mark : std::uint8_t {
  kRunThrough = 1,  // the machine runs the word there, and goes on from it
  kExecuted = 2,    // the word there is run as an instruction, here or by xct
  kJumpedTo = 4,    // a jmp (or the start) goes there
  kCalled = 010,    // a jsp or jda goes there
  kReferred = 020,  // another instruction names it
  kPointer = 040,   // an indirect jump, call or xct followed goes through it
};
constexpr std::uint8_t kNamed = kJumpedTo | kCalled | kReferred;

constexpr std::uint32_t kJmp = 030;
constexpr std::uint32_t kJsp = 031;
constexpr std::uint32_t kCalJda = 07;
constexpr std::uint32_t kXct = 04;
// How deep an xct of an xct, or an indirect address through another, is
// followed; the machine would go on, but no program does, and a loop of
// them must end.
constexpr int kChainDepth = 4;
// esm, with or without its wait: it turns the sequence break on.
constexpr std::uint32_t kEsm = 0720055;
constexpr std::uint32_t kCalAddress = 0100;
// On a break the machine keeps AC, PC and IO at 0, 1 and 2 and runs the
// word at 3.
constexpr std::uint32_t kBreakEntry = 3;
constexpr std::uint32_t kBreakSaves = 3;

constexpr bool skips(std::uint32_t opcode) {
  return opcode == 032 || opcode == 023 || opcode == 024 || opcode == 025;  // skp isp sad sas
}

// The memory references that store into the word they name: dch dac dap
// dip dio dzm tad idx isp (jda and cal apart).
constexpr std::array<bool, 040> kStores = [] {
  std::array<bool, 040> stores{};
  for (const std::uint32_t opcode : {006U, 012U, 013U, 014U, 015U, 016U, 017U, 022U, 023U})
    stores[opcode] = true;
  return stores;
}();

// The words some instruction the program runs may store into, as far as
// is known; anywhere, where one stores through an address not known.
struct Stored {
  std::array<bool, kFieldWords> word{};
  bool anywhere = false;

  bool may_change(std::uint32_t address) const { return anywhere || word[address & kAddressMask]; }
  // Adds what other holds; true if that is more.
  bool take(const Stored& other) {
    bool more = other.anywhere && !anywhere;
    anywhere = anywhere || other.anywhere;
    for (std::size_t address = 0; address < kFieldWords; ++address) {
      more = more || (other.word[address] && !word[address]);
      word[address] = word[address] || other.word[address];
    }
    return more;
  }
};

// The words the machine reaches from the start. Only what the words say
// for certain is followed. An indirect address is followed only through a
// word the tape loads and that no instruction the program runs may store
// into, since that word holds then what the tape put there; and as which
// words are run decides which are stored into, the program is followed
// again until what it stores and what it follows agree. A jsp's or jda's
// return is the word after the call, wherever the subroutine goes. The
// break is entered at 3 only where an esm the program runs turns it on:
// the machine starts with it off.
class Trace {
 public:
  Trace(const ProgramMemory& memory, std::optional<std::uint32_t> start) : memory_(memory) {
    for (;;) {
      run(start);
      const Stored found = stores();
      const bool breaks = breaks_on();
      if (!stored_.take(found) && breaks == breaks_) break;
      breaks_ = breaks;
    }
  }

  std::array<std::uint8_t, kFieldWords>& marks() { return marks_; }

 private:
  void run(std::optional<std::uint32_t> start) {
    marks_ = {};
    if (start) {
      marks_[*start & kAddressMask] |= kJumpedTo;
      go(*start);
    }
    if (breaks_) {
      marks_[kBreakEntry] |= kJumpedTo;
      go(kBreakEntry);
    }
    while (!pending_.empty()) {
      const std::uint32_t address = pending_.back();
      pending_.pop_back();
      marks_[address] |= kExecuted;
      successors(address, memory_.word(address), 0);
    }
  }

  void go(std::uint32_t address) {
    address &= kAddressMask;
    if (!memory_.loaded(address) || (marks_[address] & kRunThrough) != 0) return;
    marks_[address] |= kRunThrough;
    pending_.push_back(address);
  }

  // The address word names, through its indirect words, where each is
  // loaded and left as the tape loads it.
  std::optional<std::uint32_t> effective(std::uint32_t word) const {
    for (int depth = 0; depth < kChainDepth; ++depth) {
      if ((word & kIndirect) == 0) return word & kAddressMask;
      const std::uint32_t through = word & kAddressMask;
      if (!memory_.loaded(through) || stored_.may_change(through)) return std::nullopt;
      word = memory_.word(through);
    }
    return std::nullopt;
  }

  // An indirect jump or call followed to target: the target is named for
  // its use where the jump itself does not name it, and the words it goes
  // through are pointers.
  void go_through(std::uint32_t word, std::uint32_t target, std::uint8_t use) {
    if ((word & kIndirect) != 0) marks_[target] |= use;
    mark_pointers(word);
    go(target);
  }
  void mark_pointers(std::uint32_t word) {
    for (int depth = 0; depth < kChainDepth && (word & kIndirect) != 0; ++depth) {
      marks_[word & kAddressMask] |= kPointer;
      word = memory_.word(word & kAddressMask);
    }
  }

  // The address of the word an xct runs, where that word is known.
  std::optional<std::uint32_t> executed_by(std::uint32_t xct) const {
    const bool direct = (xct & kIndirect) == 0;
    const auto target = effective(xct);
    if (!target || !memory_.loaded(*target)) return std::nullopt;
    if (direct ? stored_.word[*target] : stored_.may_change(*target)) return std::nullopt;
    return target;
  }

  // Where the machine goes after running word at address (or, for an xct
  // there, the word it executes).
  void successors(std::uint32_t address, std::uint32_t word, int depth) {
    const std::uint32_t opcode = word >> 13;
    const std::uint32_t next = address + 1;
    if (opcode == 0) return;  // no instruction: the machine stops
    if (opcode == kJmp) {
      if (const auto target = effective(word)) go_through(word, *target, kJumpedTo);
      return;
    }
    if (opcode == kJsp || opcode == kCalJda) {
      if (opcode == kJsp) {
        if (const auto target = effective(word)) go_through(word, *target, kCalled);
      } else {
        // jda's indirect bit is its own; it stores AC at its address and
        // goes on after it. cal does the same at 100.
        go((word & kIndirect) != 0 ? (word & kAddressMask) + 1 : kCalAddress + 1);
      }
      go(return_point(next));
      return;
    }
    if (opcode == kXct) {
      // A direct xct runs the word it names, which is shown as the tape
      // loads it, and followed as that unless an instruction run stores
      // into it by name; one through an indirect word, only where the
      // address is certain.
      const auto target = executed_by(word);
      if (target && depth < kChainDepth) {
        mark_pointers(word);
        marks_[*target] |= kExecuted;
        successors(address, memory_.word(*target), depth + 1);
        return;
      }
      // What it runs is not known: the word after it, or the one after
      // that where it skips.
    }
    go(next);
    if (skips(opcode) || opcode == kXct) go(next + 1);
  }

  // What the instructions run store into: break's three words where it is
  // on, each store's address where it is known, anywhere where not, or
  // where an xct runs a word that is not known.
  Stored stores() const {
    Stored found;
    if (breaks_) {
      for (std::uint32_t saved = 0; saved < kBreakSaves; ++saved) found.word[saved] = true;
    }
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if ((marks_[address] & kExecuted) == 0) continue;
      const std::uint32_t word = memory_.word(address);
      const std::uint32_t opcode = word >> 13;
      std::optional<std::uint32_t> into;
      if (opcode == kCalJda) {
        into = (word & kIndirect) != 0 ? (word & kAddressMask) : kCalAddress;
      } else if (kStores[opcode] || opcode == kXct) {
        into = effective(word);
        if (!into) {
          found.anywhere = true;
          continue;
        }
        if (opcode == kXct) {
          // A word it runs that is not known may store anywhere.
          if (!executed_by(word)) found.anywhere = true;
          continue;
        }
      } else {
        continue;
      }
      found.word[*into] = true;
    }
    return found;
  }

  bool breaks_on() const {
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if ((marks_[address] & kExecuted) != 0 && (memory_.word(address) & ~kIndirect) == kEsm)
        return true;
    }
    return false;
  }

  // Where a subroutine called from just before next comes back: next, or
  // past the words after the call that are no instruction, which the
  // machine would stop at, and so are the subroutine's arguments (as a
  // call is followed by the address of a table it reads).
  std::uint32_t return_point(std::uint32_t next) const {
    constexpr int kArguments = 4;
    for (int i = 0; i < kArguments && memory_.loaded(next) && memory_.word(next) >> 13 == 0; ++i)
      next = (next + 1) & kAddressMask;
    return next;
  }

  const ProgramMemory& memory_;
  std::array<std::uint8_t, kFieldWords> marks_{};
  std::vector<std::uint32_t> pending_;
  Stored stored_;
  bool breaks_ = false;
};

// What a name is made of: a letter that says how the address is used, and
// its four octal digits. No permanent symbol is a letter and four digits.
std::string name_of(std::uint32_t address, std::uint8_t marks) {
  char use = 'a';
  if ((marks & kCalled) != 0) {
    use = 's';
  } else if ((marks & kJumpedTo) != 0) {
    use = 'j';
  }
  return use + octal(address, 4);
}

// The mark that a memory reference gives the address it names.
std::uint8_t reference_mark(std::uint32_t word) {
  const std::uint32_t opcode = word >> 13;
  if ((word & kIndirect) == 0 && opcode == kJmp) return kJumpedTo;
  if ((word & kIndirect) == 0 && opcode == kJsp) return kCalled;
  if (opcode == kCalJda) return kCalled;  // jda: cal's address is written as a number
  return kReferred;
}

struct Reference {
  std::uint32_t address;
  std::size_t line;  // 0 for the start
};

// The text, counting its lines as they are written.
class Text {
 public:
  void line(std::string_view text) {
    text_ += text;
    text_ += '\n';
    ++lines_;
  }
  void comment(std::string_view text) {
    std::string line_text = "/ ";
    line_text += text;
    line(line_text);
  }
  // A paragraph of comment in lines of at most 78 columns, broken at
  // blanks.
  void paragraph(std::string_view text) {
    constexpr std::size_t kWidth = 78 - 2;
    while (text.size() > kWidth) {
      std::size_t cut = text.rfind(' ', kWidth);
      if (cut == std::string_view::npos || cut == 0) cut = text.find(' ');
      if (cut == std::string_view::npos) break;
      comment(text.substr(0, cut));
      text = text.substr(cut + 1);
    }
    comment(text);
  }
  void reserve(std::size_t size) { text_.reserve(size); }
  // The number the next line will have.
  std::size_t next_line() const { return lines_ + 1; }
  std::string take() && { return std::move(text_); }

 private:
  std::string text_;
  std::size_t lines_ = 0;
};

// Tabs from column `at` to the column of the comments, 32, at least one.
void tab_to_comment(std::string& line, std::size_t at) {
  constexpr std::size_t kCommentColumn = 32;
  do {
    line += '\t';
    at = (at / 8 + 1) * 8;
  } while (at < kCommentColumn);
}

class SourceWriter {
 public:
  SourceWriter(const ProgramMemory& memory, std::optional<std::uint32_t> start,
               const SourceHeader& header)
      : memory_(memory), start_(start), header_(header) {
    Trace trace(memory, start);
    marks_ = trace.marks();
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if (!memory.loaded(address) || (marks_[address] & kExecuted) == 0) continue;
      forms_[address] = macro_form(memory.word(address));
      if (forms_[address] && forms_[address]->address) {
        marks_[*forms_[address]->address] |= reference_mark(memory.word(address));
      }
    }
  }

  std::string write() && {
    // About a line of 24 bytes for each word, and one for each name.
    text_.reserve(32 * memory_.size() + 1024);
    write_header();
    write_parameters();
    write_words();
    write_cross_reference();
    text_.line(start_ ? "start " + name_of(*start_ & kAddressMask, marks_[*start_ & kAddressMask])
                      : std::string("start"));
    return std::move(text_).take();
  }

 private:
  void write_header() {
    text_.line(header_.title);
    for (const std::string& paragraph : header_.comment) text_.paragraph(paragraph);
    if (header_.faults.empty()) {
      text_.comment("Faults: none.");
    } else {
      text_.comment("Faults:");
      for (const PlacedFault& fault : header_.faults) text_.comment("  " + fault.text);
    }
  }

  // The addresses the program names but does not load get their names as
  // parameters.
  void write_parameters() {
    bool first = true;
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if ((marks_[address] & kNamed) == 0 || memory_.loaded(address)) continue;
      if (first) text_.comment("Addresses the program names but does not load:");
      first = false;
      text_.line(name_of(address, marks_[address]) + "=" + octal(address));
    }
  }

  void write_words() {
    // The faults by the address they stand before, in the order found.
    // A type of this file's own, so that the sort made for it stays inside
    // the library rather than being exported as a std::pair's would be.
    struct FaultAt {
      std::uint32_t first;
      const std::string* second;
    };
    std::vector<FaultAt> faults;
    for (const PlacedFault& fault : header_.faults) {
      if (fault.address && memory_.loaded(*fault.address & kAddressMask))
        faults.push_back({*fault.address & kAddressMask, &fault.text});
    }
    std::stable_sort(faults.begin(), faults.end(),
                     [](const FaultAt& a, const FaultAt& b) { return a.first < b.first; });
    auto fault = faults.begin();
    std::optional<std::uint32_t> expected;
    for (std::uint32_t address = 0; address < kFieldWords; ++address) {
      if (!memory_.loaded(address)) continue;
      if (expected != address) text_.line(octal(address) + "/");
      expected = address + 1;
      for (; fault != faults.end() && fault->first == address; ++fault)
        text_.comment("fault: " + *fault->second);
      write_word(address);
    }
  }

  void write_word(std::uint32_t address) {
    std::string& line = line_;
    line.clear();
    if ((marks_[address] & kNamed) != 0) line += name_of(address, marks_[address]) + ",";
    line += '\t';
    const std::uint32_t word = memory_.word(address);
    const std::optional<MacroForm>& form = forms_[address];
    if (form) {
      line += form->text;
      if (form->address) {
        const std::uint32_t named = *form->address;
        line += ' ' + name_of(named, marks_[named]);
        references_.push_back({named, text_.next_line()});
      }
    } else if ((marks_[address] & kPointer) != 0 && word <= kAddressMask &&
               (marks_[word] & kNamed) != 0) {
      // A word that holds the address an indirect jump goes to, as the
      // programmer wrote it: the tag of that address.
      line += name_of(word, marks_[word]);
      references_.push_back({word, text_.next_line()});
    } else {
      const std::string digits = octal(word);
      line += digits;
      if (const std::optional<std::string> comment = data_comment(word)) {
        tab_to_comment(line, 8 + digits.size());
        line += "/ " + *comment;
      }
    }
    text_.line(line);
  }

  void write_cross_reference() {
    if (start_) references_.push_back({*start_ & kAddressMask, 0});
    std::stable_sort(references_.begin(), references_.end(),
                     [](const Reference& a, const Reference& b) { return a.address < b.address; });
    text_.comment("Cross-reference: each name, its address, and the lines that refer to it.");
    constexpr std::size_t kPerLine = 12;
    for (std::size_t i = 0; i < references_.size();) {
      const std::uint32_t address = references_[i].address;
      std::string line = name_of(address, marks_[address]) + "\t" + octal(address, 4) + "\t";
      std::size_t on_line = 0;
      for (; i < references_.size() && references_[i].address == address; ++i) {
        if (on_line == kPerLine) {
          text_.comment(line);
          line = "\t\t";
          on_line = 0;
        }
        if (on_line != 0) line += ' ';
        line += references_[i].line == 0 ? std::string("start") : decimal(references_[i].line);
        ++on_line;
      }
      text_.comment(line);
    }
  }

  const ProgramMemory& memory_;
  std::optional<std::uint32_t> start_;
  const SourceHeader& header_;
  std::array<std::uint8_t, kFieldWords> marks_{};
  std::vector<std::optional<MacroForm>> forms_ = std::vector<std::optional<MacroForm>>(kFieldWords);
  std::vector<Reference> references_;
  std::string line_;  // the line being written, kept for its room
  Text text_;
};

}  // namespace

std::string decimal(std::size_t number) {
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + number % 10));
    number /= 10;
  } while (number != 0);
  return digits;
}

std::string write_source(const ProgramMemory& memory, std::optional<std::uint32_t> start,
                         const SourceHeader& header) {
  return SourceWriter(memory, start, header).write();
}

std::string address_runs(const ProgramMemory& memory) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (!memory.loaded(address)) continue;
    if (!runs.empty() && runs.back().second + 1 == address) {
      runs.back().second = address;
    } else {
      runs.emplace_back(address, address);
    }
  }
  // A tape of scattered words would give a header of runs: the first
  // few say where the words are.
  constexpr std::size_t kRunsShown = 6;
  const std::size_t shown = std::min(runs.size(), kRunsShown);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i != 0) text += i + 1 == runs.size() ? " and " : ", ";
    text += octal(runs[i].first);
    // A piece at a time: g++ 12 at -O3 takes "-" + a string for an
    // overlapping copy (-Wrestrict).
    if (runs[i].second != runs[i].first) {
      text += '-';
      text += octal(runs[i].second);
    }
  }
  if (shown < runs.size()) {
    text += " and ";
    text += decimal(runs.size() - shown);
    text += " runs more";
  }
  return text;
}

}  // namespace tapewise::source
