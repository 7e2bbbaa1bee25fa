// MACRO source into memory, in two passes over the same lines, as MACRO
// read its source tape twice: the first pass learns every tag and sizes
// the constants' blocks, the second stores the words and reports.
//
// A line is read field by field: a tab or the line end ends a field (one
// storage word), a blank inside one adds. Each field may begin with tags
// and checks ("tno,6,"), and is then a parameter ("nob=30"), a
// pseudo-instruction or macro call (which take the rest of the line), a
// location ("3/", ". 20/") or a word.
#include "tapewise/assembler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "assembler/ones_complement.h"
#include "assembler/permanent_symbols.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"

namespace tapewise {
namespace {

namespace oc = ones_complement;
using assembler::permanent_symbol;

// The limits that keep a source that never ends (a macro that calls
// itself, a repeat of a repeat) from hanging or blowing the stack.
constexpr std::size_t kMaxCallDepth = 64;
constexpr std::size_t kMaxConstantDepth = 32;
constexpr std::uint32_t kMaxRepeat = 010000;
constexpr std::size_t kMaxStatements = std::size_t{1} << 18;
// A source of errors, every one said once however often it is met, still
// has this many at most; one more message says the rest are not.
constexpr std::size_t kMaxMessages = 10000;
constexpr std::uint32_t kFirstLocation = 4;

struct SourceLine {
  std::uint32_t file;
  std::uint32_t number;   // from 1
  std::string_view text;  // without its line end
};

// A value in the first pass may wait for a symbol defined further on.
struct Value {
  std::uint32_t word = 0;
  bool known = true;
};

Value plus(Value a, Value b) { return {oc::add(a.word, b.word), a.known && b.known}; }
Value minus(Value a, Value b) { return {oc::subtract(a.word, b.word), a.known && b.known}; }

struct Macro;

// Every name the assembler knows, in one table, so that a name costs one
// search: the permanent symbols, the source's own, and the macros' names.
struct Symbol {
  std::uint32_t value = 0;
  AssemblySymbolKind kind = AssemblySymbolKind::kTag;
  bool known = false;
  bool source = false;           // the source gave it its value
  bool permanent = false;        // a permanent symbol (which the source may give another value)
  int pass = 0;                  // the pass that last gave it a value
  const Macro* macro = nullptr;  // the macro of this name, in this pass
};

using assembler::NameHash;
// Hashes of the assembler's own keep the tables' code out of the library's
// exports, where a map of std types alone would put it.
struct NumberHash {
  std::size_t operator()(std::uint64_t n) const noexcept { return std::hash<std::uint64_t>{}(n); }
};

// n in decimal, for messages.
std::string decimal(std::size_t n) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + n % 10));
    n /= 10;
  } while (n != 0);
  return text;
}

using assembler::NameEqual;
using assembler::same_name;
using SymbolTable = std::unordered_map<std::string, Symbol, NameHash, NameEqual>;

struct Macro {
  std::string name;
  std::vector<std::string> dummies;
  std::size_t body_begin = 0;  // line indices, terminator excluded
  std::size_t body_end = 0;
};

// A macro call being assembled: its dummies' values and R, where it began.
struct Call {
  const Macro* macro;
  std::vector<Value> arguments;
  Value origin;
  std::size_t line;  // of the call
  std::size_t column;
};

// One block of constants, placed by a "constants" statement (or the end).
// The first pass fixes where it is and how many words it keeps; the
// second fills it, each value once, in the order first used.
struct ConstantBlock {
  std::uint32_t origin = 0;
  std::size_t size = 0;
  std::vector<std::uint32_t> words;  // the second pass's
  std::unordered_map<std::uint32_t, std::size_t, NumberHash> slots;
};

// A character as a message shows it: 'x', or its code where it would not
// print ("character 0x07").
std::string shown(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code > ' ' && code < 0177) return std::string("'") + c + "'";
  constexpr std::string_view kHex = "0123456789abcdef";
  return std::string("character 0x") + kHex[code >> 4] + kHex[code & 017];
}

// What each character can be, looked up once per character: the scans of
// names and blanks run on every byte of every line, in both passes and at
// every call of a macro.
enum CharClass : std::uint8_t {
  kDigit = 1,
  kLetter = 2,
  kBlank = 4,          // inside a field: a space, and the CR of a CR LF left in the middle
  kSyllableStart = 8,  // a letter, a digit, '.', '(' or '\\'
  kAlphanumeric = kDigit | kLetter,
};
constexpr std::array<std::uint8_t, 256> kCharClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigit | kSyllableStart;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = kLetter | kSyllableStart;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = kLetter | kSyllableStart;
  for (const char c : {' ', '\r', '\f'}) classes[static_cast<unsigned char>(c)] = kBlank;
  for (const char c : {'.', '(', '\\'}) classes[static_cast<unsigned char>(c)] = kSyllableStart;
  return classes;
}();
static_assert(kCharClasses['7'] == (kDigit | kSyllableStart) && kCharClasses['\t'] == 0 &&
              kCharClasses[0200] == 0 && kCharClasses['\\'] == kSyllableStart);

constexpr std::uint8_t char_class(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }
constexpr bool is_blank(char c) { return (char_class(c) & kBlank) != 0; }
constexpr bool starts_syllable(char c) { return (char_class(c) & kSyllableStart) != 0; }

enum class Pseudo : std::uint8_t {
  kNone,
  kDefine,
  kTerminate,
  kRepeat,
  kStart,
  kConstants,
  kVariables,
  kDecimal,
  kOctal,
  kNotBuilt,
};

struct PseudoName {
  std::string_view name;
  Pseudo kind;
};
constexpr std::array<PseudoName, 17> kPseudoNames = {{
    {"define", Pseudo::kDefine},
    {"terminate", Pseudo::kTerminate},
    {"termin", Pseudo::kTerminate},
    {"term", Pseudo::kTerminate},
    {"repeat", Pseudo::kRepeat},
    {"start", Pseudo::kStart},
    {"constants", Pseudo::kConstants},
    {"variables", Pseudo::kVariables},
    {"decimal", Pseudo::kDecimal},
    {"octal", Pseudo::kOctal},
    {"text", Pseudo::kNotBuilt},
    {"flexo", Pseudo::kNotBuilt},
    {"char", Pseudo::kNotBuilt},
    {"dimension", Pseudo::kNotBuilt},
    {"equals", Pseudo::kNotBuilt},
    {"noinput", Pseudo::kNotBuilt},
    {"expunge", Pseudo::kNotBuilt},
}};

// Asked of the first word of nearly every field, so it rules out most
// words by their length before it compares any.
Pseudo pseudo(std::string_view name) {
  if (name.size() < 4 || name.size() > 9) return Pseudo::kNone;
  for (const PseudoName& entry : kPseudoNames) {
    if (entry.name == name) return entry.kind;
  }
  return Pseudo::kNone;
}

// A name or a number: the letters and digits from pos on, and whether they
// are digits only, found in the same scan.
struct Word {
  std::string_view text;
  bool number = false;  // never for an empty word

  bool empty() const { return text.empty(); }
  std::size_t size() const { return text.size(); }
};

Word word_at(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  std::uint8_t seen = 0;
  while (end < text.size()) {
    const std::uint8_t kind = char_class(text[end]);
    if ((kind & kAlphanumeric) == 0) break;
    seen |= kind;
    ++end;
  }
  return {text.substr(pos, end - pos), (seen & kAlphanumeric) == kDigit};
}

std::size_t skip_blanks(std::string_view text, std::size_t pos, std::size_t end) {
  while (pos < end && is_blank(text[pos])) ++pos;
  return pos;
}

// Blanks and tabs, where a tab ends nothing (among a call's arguments).
std::size_t skip_spacing(std::string_view text, std::size_t pos, std::size_t end) {
  while (pos < end && (is_blank(text[pos]) || text[pos] == '\t')) ++pos;
  return pos;
}

// The first word of a line, past its blanks and tabs.
std::string_view first_word(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && (is_blank(text[pos]) || text[pos] == '\t')) ++pos;
  return word_at(text, pos).text;
}

bool is_blank_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return is_blank(c) || c == '\t'; });
}

// A title that MACRO would have taken as a title but its writer likely
// meant as code: it begins with a blank, a tag, a location or an
// assignment, or with an instruction's or pseudo-instruction's name.
bool looks_like_code(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == ' ' || text[0] == '\t') return true;
  const Word word = word_at(text, 0);
  if (word.empty()) return text[0] == '.' || text[0] == '(' || text[0] == '-';
  if (word.size() < text.size()) {
    const char after = text[word.size()];
    if (after == ',' || after == '=' || after == '/') return true;
  }
  return word.number || permanent_symbol(word.text).has_value() ||
         pseudo(word.text) != Pseudo::kNone;
}

class Assembler {
 public:
  Assembler(const std::vector<AssemblySource>& sources, const AssemblyOptions& options)
      : sources_(sources), listing_(options.listing) {
    split_lines();
    const auto& permanent = assembler::permanent_symbols();
    symbols_.reserve(permanent.size() * 2);
    for (const auto& symbol : permanent) {
      Symbol entry;
      entry.value = symbol.value;
      entry.known = true;
      entry.permanent = true;
      symbols_.emplace(symbol.name, entry);
    }
  }

  Assembly run() {
    if (listing_) result_.listing.reserve(lines_.size() + lines_.size() / 2);
    for (pass_ = 1; pass_ <= 2; ++pass_) run_pass();
    finish();
    return std::move(result_);
  }

 private:
  // --- the source, as lines

  void split_lines() {
    for (std::uint32_t file = 0; file < sources_.size(); ++file) {
      const std::string_view text = sources_[file].text;
      std::uint32_t number = 1;
      std::size_t begin = 0;
      while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines_.push_back({file, number++, line});
        begin = end + 1;
      }
    }
  }

  const SourceLine& line(std::size_t index) const { return lines_[index]; }

  // --- messages

  void message(AssemblySeverity severity, std::size_t line_index, std::size_t column,
               std::string text) {
    if (!calls_.empty()) {
      const Call& call = calls_.back();
      const SourceLine& at = line(call.line);
      text += " (in " + call.macro->name + ", called at " + sources_[at.file].name + ':' +
              decimal(at.number) + ")";
    }
    const SourceLine& where = line(line_index);
    // The same message at the same place (a body's line, called again and
    // again, or a repeat) is said once.
    std::string key = decimal(line_index) + ':' + decimal(column) + ':' + text;
    if (!said_.insert(std::move(key)).second) return;
    if (result_.messages.size() == kMaxMessages) {
      result_.messages.push_back(
          {AssemblySeverity::kError, sources_[where.file].name, where.number, column + 1,
           "more than " + decimal(kMaxMessages) + " messages: the rest are not given"});
    }
    if (result_.messages.size() > kMaxMessages) return;
    result_.messages.push_back(
        {severity, sources_[where.file].name, where.number, column + 1, std::move(text)});
  }
  // Most errors are the second pass's: the first reads the same lines and
  // would only say each twice.
  void error(std::size_t column, std::string text) {
    if (pass_ == 2) message(AssemblySeverity::kError, line_, column, std::move(text));
  }
  void warning(std::size_t line_index, std::size_t column, std::string text) {
    if (pass_ == 2) message(AssemblySeverity::kWarning, line_index, column, std::move(text));
  }

  // --- the passes

  void run_pass() {
    location_ = kFirstLocation;
    radix_ = 8;
    expect_title_ = true;
    ended_ = false;
    statements_ = 0;
    stopped_ = false;
    unwinding_ = false;
    repeating_ = 0;
    constant_block_ = 0;
    variable_block_ = 0;
    pending_variables_.clear();
    macros_.clear();
    for (auto& entry : symbols_) entry.second.macro = nullptr;
    stored_wrapped_ = false;
    // Only the places of the blocks carry over into the second pass.
    for (ConstantBlock& block : constant_blocks_) block.slots.clear();
    for (std::size_t index = 0; index < lines_.size();) {
      if (ended_) {
        after_end(index);
        break;
      }
      line_ = index;
      listed_line_ = index;
      const std::size_t listed = result_.listing.size();
      next_line_ = index + 1;
      top_line(index);
      if (pass_ == 2 && result_.listing.size() == listed) list_nothing(index);
      index = next_line_;
    }
    if (!ended_ && !lines_.empty()) {
      // What is placed at the end is listed with the source's last line.
      line_ = listed_line_ = lines_.size() - 1;
      place_leftovers();
      if (!stopped_) {
        warning(lines_.size() - 1, 0, "no start: the program has no start address");
      }
    }
  }

  void after_end(std::size_t index) {
    bool warned = false;
    for (; index < lines_.size(); ++index) {
      if (pass_ == 2) list_nothing(index);
      if (!warned && !is_blank_line(line(index).text)) {
        warning(index, 0, "text after start is not assembled");
        warned = true;
      }
    }
  }

  void list_nothing(std::size_t index) {
    if (!listing_) return;
    const SourceLine& at = line(index);
    result_.listing.push_back(
        {sources_[at.file].name, at.number, std::nullopt, std::nullopt, std::string(at.text)});
  }

  void top_line(std::size_t index) {
    const std::string_view text = line(index).text;
    if (expect_title_) {
      if (is_blank_line(text)) return;
      expect_title_ = false;
      if (looks_like_code(text)) {
        warning(index, 0, "the title line looks like code; it is not assembled");
      }
      return;
    }
    statements(index, 0, text.size());
  }

  // --- a line: its fields, each a statement

  void statements(std::size_t index, std::size_t pos, std::size_t end) {
    const std::string_view text = line(index).text;
    while (pos < end && !ended_ && !stopped_ && !unwinding_) {
      const char c = text[pos];
      if (c == '\t' || is_blank(c)) {
        ++pos;
      } else if (c == '/') {
        return;  // a comment: no expression stands before it
      } else {
        pos = field(index, pos, end);
      }
    }
  }

  bool count_statement() {
    if (++statements_ <= kMaxStatements) return true;
    if (!stopped_) {
      message(AssemblySeverity::kError, line_, 0,
              "the source makes more than " + decimal(kMaxStatements) +
                  " statements: a macro or repeat without end?");
    }
    stopped_ = true;
    return false;
  }

  // One field, from pos to the next tab (or the end): returns where the
  // next begins. A pseudo-instruction or macro call takes the rest of the
  // line.
  std::size_t field(std::size_t index, std::size_t pos, std::size_t end) {
    const std::string_view text = line(index).text;
    if (!count_statement()) return end;
    for (;;) {
      Word first;  // the word at pos, which is no tag
      pos = tags(index, pos, end, first);
      if (pos >= end || text[pos] == '\t') return pos;
      if (text[pos] == '/') return end;
      if (const auto taken = named_statement(index, pos, end, first)) return *taken;
      // An expression: a word, a location, or a check.
      std::size_t stop = pos;
      const Value value = expression(index, stop, end, 0);
      if (stop == pos) {
        error(pos, "unexpected " + shown(text[pos]));
        return end;
      }
      const char after = stop < end ? text[stop] : '\t';
      if (after == '/' && !is_blank(text[stop - 1])) {
        set_location(value, pos);
      } else if (after == ',') {
        check(value, pos);
      } else {
        store(value.word, pos);
        return end_of_field(text, stop, end);
      }
      pos = stop + 1;
    }
  }

  // The tags and checks that begin a field ("sr0,sc1,", "tno,6,"): returns
  // where the rest begins, past blanks, and the word there, which the
  // statement then needs not scan again.
  std::size_t tags(std::size_t index, std::size_t pos, std::size_t end, Word& rest) {
    const std::string_view text = line(index).text;
    for (;;) {
      pos = skip_blanks(text, pos, end);
      const Word word = word_at(text, pos);
      const std::size_t after = pos + word.size();
      if (word.empty() || after >= end || text[after] != ',') {
        rest = word;
        return pos;
      }
      tag(word, pos);
      pos = after + 1;
    }
  }

  // A statement that a name begins: an assignment, a pseudo-instruction or
  // a macro call. Returns where the next field begins, or nothing if the
  // field is an expression.
  std::optional<std::size_t> named_statement(std::size_t index, std::size_t pos, std::size_t end,
                                             const Word& found_word) {
    const std::string_view text = line(index).text;
    if (found_word.empty() || found_word.number) return std::nullopt;
    const std::string_view word = found_word.text;
    const std::size_t after = pos + word.size();
    const std::size_t eq = skip_blanks(text, after, end);
    if (eq < end && text[eq] == '=') {
      return end_of_field(text, assign(word, pos, index, eq + 1, end), end);
    }
    const Pseudo kind = pseudo(word);
    if (kind != Pseudo::kNone && (after >= end || text[after] == '\t' || is_blank(text[after]))) {
      return pseudo_instruction(kind, word, index, pos, after, end);
    }
    if (const auto* found = macro_called(word)) {
      call(*found, index, pos, after, end);
      return end;
    }
    return std::nullopt;
  }

  // After a field's statement: blanks, then a tab, the end or a comment.
  std::size_t end_of_field(std::string_view text, std::size_t pos, std::size_t end) {
    pos = skip_blanks(text, pos, end);
    if (pos >= end || text[pos] == '\t') return pos;
    if (text[pos] == '/') return end;
    error(pos, "unexpected " + shown(text[pos]));
    return end;
  }

  // --- symbols

  // Which of the call's dummies the name is (their count for none). Asked
  // of every name in a body, so it compares the sizes first.
  static std::size_t dummy_index(const Call& call, std::string_view name) {
    const auto& dummies = call.macro->dummies;
    for (std::size_t n = 0; n < dummies.size(); ++n) {
      if (same_name(dummies[n], name)) return n;
    }
    return dummies.size();
  }

  // The value a name has in the call being assembled: R's, or a dummy's;
  // null for any other name, and outside a call.
  const Value* dummy(std::string_view name) const {
    if (calls_.empty()) return nullptr;
    const Call& call = calls_.back();
    if (name.size() == 1 && name[0] == 'R') return &call.origin;
    const std::size_t n = dummy_index(call, name);
    return n == call.arguments.size() ? nullptr : &call.arguments[n];
  }

  // The entry of the name at this place of the source, or null. A field's
  // first word is looked up as a macro's name and then as a symbol: the
  // second time is the first's answer, as the entries never move.
  const Symbol* find_symbol(std::string_view name) const {
    if (name.data() == last_name_.data() && name.size() == last_name_.size()) return last_symbol_;
    const auto found = symbols_.find(name);
    last_name_ = name;
    last_symbol_ = found == symbols_.end() ? nullptr : &found->second;
    return last_symbol_;
  }

  Value symbol_value(std::string_view name, std::size_t column) {
    if (const Value* value = dummy(name)) return *value;
    const Symbol* found = find_symbol(name);
    if (found != nullptr && found->known) return {found->value, true};
    if (pass_ == 1) return {0, false};
    error(column, "undefined symbol " + std::string(name));
    return {0, true};
  }

  // Whether the name has a value at this point of this pass.
  bool defined_here(const Symbol& symbol) const {
    return symbol.source ? symbol.pass == pass_ : symbol.permanent;
  }

  Symbol& entry(std::string_view name) {
    auto found = symbols_.find(name);
    if (found == symbols_.end()) {
      found = symbols_.emplace(std::string(name), Symbol{}).first;
      last_name_ = {};  // the name the cache says is none may be this one
    }
    return found->second;
  }

  void tag(Word word, std::size_t column) {
    const std::string_view name = word.text;
    if (word.number) {
      check(number(name, column), column);
      return;
    }
    if (dummy(name) != nullptr) {
      error(column, "a dummy argument, " + std::string(name) + ", cannot be a tag");
      return;
    }
    const bool in_macro = !calls_.empty();
    const std::uint32_t value = in_macro ? location_ - calls_.back().origin.word : location_;
    Symbol& symbol = entry(name);
    if (!symbol.source && symbol.permanent) {
      check({symbol.value, true}, column);
      return;
    }
    if (symbol.source && symbol.pass == pass_) {
      if (symbol.kind == AssemblySymbolKind::kTag) {
        if (symbol.value != value) {
          error(column, "tag " + std::string(name) + " given two values: " + octal(symbol.value) +
                            " and " + octal(value));
        }
        return;
      }
      if (!in_macro) {
        check({symbol.value, symbol.known}, column);
        return;
      }
    }
    define_symbol(symbol, value, AssemblySymbolKind::kTag, true);
  }

  void define_symbol(Symbol& symbol, std::uint32_t value, AssemblySymbolKind kind,
                     bool known) const {
    symbol.value = value;
    symbol.kind = kind;
    symbol.known = known;
    symbol.source = true;
    symbol.pass = pass_;
  }

  void check(Value value, std::size_t column) {
    if (!value.known) {
      if (pass_ == 1) return;
    }
    if ((value.word & kWordMask) != location_) {
      error(column, "location check failed: the location is " + octal(location_) +
                        ", the check says " + octal(value.word));
    }
  }

  // Returns where the value ends.
  std::size_t assign(std::string_view name, std::size_t column, std::size_t index, std::size_t pos,
                     std::size_t end) {
    std::size_t stop = pos;
    const Value value = expression(index, stop, end, 0);
    if (stop == skip_blanks(line(index).text, pos, end)) {
      error(pos, "an assignment needs a value");
    }
    if (!calls_.empty()) {
      Call& call = calls_.back();
      const std::size_t n = dummy_index(call, name);
      if (n < call.arguments.size()) {
        call.arguments[n] = value;
        return stop;
      }
    }
    Symbol& symbol = entry(name);
    if (symbol.source && symbol.kind != AssemblySymbolKind::kParameter && symbol.pass == pass_) {
      error(column, std::string(name) + " is a tag or variable; it cannot be assigned");
      return stop;
    }
    define_symbol(symbol, value.word, AssemblySymbolKind::kParameter, value.known);
    return stop;
  }

  Value variable(std::string_view name, std::size_t column) {
    Symbol& symbol = entry(name);
    if (!symbol.source) {
      define_symbol(symbol, 0, AssemblySymbolKind::kVariable, false);
      pending_variables_.push_back(&symbol);
      return {0, false};
    }
    if (symbol.kind != AssemblySymbolKind::kVariable) {
      error(column, std::string(name) + " is already a " +
                        (symbol.kind == AssemblySymbolKind::kTag ? "tag" : "parameter") +
                        "; it cannot be a variable");
      return {symbol.value, true};
    }
    symbol.pass = pass_;
    if (pass_ == 1) return {symbol.value, symbol.known};
    return {symbol.value, true};
  }

  // --- expressions

  Value number(std::string_view digits, std::size_t column) {
    std::uint64_t value = 0;
    for (std::size_t n = 0; n < digits.size(); ++n) {
      const auto digit = static_cast<std::uint32_t>(digits[n] - '0');
      if (digit >= radix_) {
        error(column + n, std::string("digit ") + digits[n] + " in an " +
                              (radix_ == 8 ? "octal" : "decimal") + " number");
        return {0, true};
      }
      value = value * radix_ + digit;
      if (value > kWordMask) {
        error(column, "number " + std::string(digits) + " does not fit in 18 bits");
        return {0, true};
      }
    }
    return {static_cast<std::uint32_t>(value), true};
  }

  // One syllable at pos, which it moves past; none (pos unmoved) if none
  // begins there.
  Value syllable(std::size_t index, std::size_t& pos, std::size_t end, std::size_t depth) {
    const std::string_view text = line(index).text;
    if (pos >= end) return {0, true};
    const char c = text[pos];
    if (c == '.') {
      ++pos;
      return {location_, true};
    }
    if (c == '(') {
      const std::size_t column = pos;
      ++pos;
      if (depth >= kMaxConstantDepth) {
        error(column, "constants nest more than " + decimal(kMaxConstantDepth) + " deep");
        pos = end;
        return {0, true};
      }
      const std::size_t inside = pos;
      const Value value = expression(index, pos, end, depth + 1);
      if (pos == skip_blanks(text, inside, end)) error(column, "a constant needs a value");
      if (pos < end && text[pos] == ')') ++pos;
      return constant(value);
    }
    if (c == '\\') {
      const Word name = word_at(text, pos + 1);
      if (name.empty() || name.number) {
        error(pos, "a variable needs a name after \\");
        ++pos;
        return {0, true};
      }
      const std::size_t column = pos + 1;
      pos += 1 + name.size();
      return variable(name.text, column);
    }
    const Word word = word_at(text, pos);
    if (word.empty()) return {0, true};
    const std::size_t column = pos;
    pos += word.size();
    if (word.number) return number(word.text, column);
    return symbol_value(word.text, column);
  }

  // Syllables joined by + and -, or by blanks, which add; pos moves to
  // just past the last syllable (not past blanks after it).
  Value expression(std::size_t index, std::size_t& pos, std::size_t end, std::size_t depth) {
    const std::string_view text = line(index).text;
    pos = skip_blanks(text, pos, end);
    const std::size_t begin = pos;
    bool negative = false;
    if (pos < end && (text[pos] == '-' || text[pos] == '+')) {
      negative = text[pos] == '-';
      pos = skip_blanks(text, pos + 1, end);
    }
    if (pos >= end || !starts_syllable(text[pos])) {
      if (pos != begin) error(pos, "a syllable must follow the sign");
      pos = begin;
      return {0, true};
    }
    Value value = syllable(index, pos, end, depth);
    if (negative) value.word = oc::negate(value.word);
    while (next_syllable(index, pos, end, depth, value)) {
    }
    return value;
  }

  // The operator and syllable after pos, if one follows, taken into value.
  bool next_syllable(std::size_t index, std::size_t& pos, std::size_t end, std::size_t depth,
                     Value& value) {
    const std::string_view text = line(index).text;
    std::size_t at = skip_blanks(text, pos, end);
    if (at < end && (text[at] == '+' || text[at] == '-')) {
      const bool subtract = text[at] == '-';
      at = skip_blanks(text, at + 1, end);
      if (at >= end || !starts_syllable(text[at])) {
        error(at, std::string("a syllable must follow '") + (subtract ? '-' : '+') + "'");
        pos = at;
        return false;
      }
      pos = at;
      const Value next = syllable(index, pos, end, depth);
      value = subtract ? minus(value, next) : plus(value, next);
      return true;
    }
    if (at > pos && at < end && starts_syllable(text[at])) {
      pos = at;
      value = plus(value, syllable(index, pos, end, depth));
      return true;
    }
    return false;
  }

  Value constant(Value value) {
    if (constant_block_ >= constant_blocks_.size()) constant_blocks_.emplace_back();
    ConstantBlock& block = constant_blocks_[constant_block_];
    if (pass_ == 1) {
      // The first pass keeps a word for every constant, known or not: the
      // block's size, and so every address after it, must not depend on
      // what the second pass finds equal (spacewar's 156 words hold 85).
      ++block.size;
      return {0, false};
    }
    const auto [slot, added] = block.slots.emplace(value.word, block.words.size());
    if (added) block.words.push_back(value.word);
    if (block.words.size() > block.size) {
      error(0, "more constants than the first pass counted");
    }
    return {(block.origin + static_cast<std::uint32_t>(slot->second)) & kWordMask, true};
  }

  // --- statements

  void store(std::uint32_t word, std::size_t column) {
    if (pass_ == 2) {
      if (location_ > kAddressMask) {
        if (!stored_wrapped_) error(column, "the location counter has passed 7777");
        stored_wrapped_ = true;
      } else if (result_.memory.loaded(location_)) {
        const SourceLine& first = line(stored_by_[location_]);
        error(column, "word assembled over another at " + octal(location_) + " (stored by " +
                          sources_[first.file].name + ':' + decimal(first.number) + ")");
      } else {
        // Only a word stored is listed, so that the listing, like memory,
        // holds at most a field's words however long a source runs on.
        result_.memory.load(location_, word);
        stored_by_[location_] = static_cast<std::uint32_t>(listed_line_);
        list_word(listed_line_, location_, word);
      }
    }
    ++location_;
  }

  void list_word(std::size_t index, std::uint32_t location, std::uint32_t word) {
    if (!listing_) return;
    const SourceLine& at = line(index);
    result_.listing.push_back(
        {sources_[at.file].name, at.number, location, word & kWordMask, std::string(at.text)});
  }

  void set_location(Value value, std::size_t column) {
    if (!value.known) {
      // The first pass must know where it is: a location that waits for a
      // later symbol would move everything after it.
      message(AssemblySeverity::kError, line_, column,
              "a location must be known where it is set (it uses a symbol defined later)");
      unknown_locations_.insert(key(line_, column));
      return;
    }
    if (pass_ == 2 && unknown_locations_.contains(key(line_, column))) return;
    if (value.word > kAddressMask) {
      error(column, "location " + octal(value.word) + " does not fit in 12 bits");
      return;
    }
    location_ = value.word;
  }

  static std::uint64_t key(std::size_t index, std::size_t column) {
    return (static_cast<std::uint64_t>(index) << 20) | column;
  }

  std::size_t pseudo_instruction(Pseudo kind, std::string_view word, std::size_t index,
                                 std::size_t pos, std::size_t after, std::size_t end) {
    const std::string_view text = line(index).text;
    switch (kind) {
      case Pseudo::kDefine: define(index, pos, after, end); return end;
      case Pseudo::kTerminate: error(pos, std::string(word) + " without define"); return end;
      case Pseudo::kRepeat: repeat(index, pos, after, end); return end;
      case Pseudo::kStart: start(index, after, end); return end;
      case Pseudo::kConstants: place_constants(); break;
      case Pseudo::kVariables: place_variables(); break;
      case Pseudo::kDecimal: radix_ = 10; break;
      case Pseudo::kOctal: radix_ = 8; break;
      case Pseudo::kNotBuilt:
        error(pos, "the pseudo-instruction " + std::string(word) + " is not built into tapewise");
        return end;
      case Pseudo::kNone: break;
    }
    return end_of_field(text, after, end);
  }

  void start(std::size_t index, std::size_t pos, std::size_t end) {
    const std::string_view text = line(index).text;
    const std::size_t at = skip_blanks(text, pos, end);
    if (at >= end || text[at] == '\t' || text[at] == '/') {
      // The end of one part of the source: the next line is a title.
      expect_title_ = true;
      return;
    }
    std::size_t stop = at;
    const Value value = expression(index, stop, end, 0);
    end_of_field(text, stop, end);
    if (stop == at) return;
    if (value.word > kAddressMask) {
      error(at, "start " + octal(value.word) + " does not fit in 12 bits");
    }
    place_leftovers();
    if (pass_ == 2) result_.start = value.word & kAddressMask;
    ended_ = true;
  }

  void place_constants() {
    if (constant_block_ >= constant_blocks_.size()) constant_blocks_.emplace_back();
    ConstantBlock& block = constant_blocks_[constant_block_];
    if (pass_ == 1) {
      block.origin = location_;
    } else {
      for (std::size_t n = 0; n < block.words.size(); ++n) {
        location_ = block.origin + static_cast<std::uint32_t>(n);
        store(block.words[n], 0);
      }
    }
    location_ = block.origin + static_cast<std::uint32_t>(block.size);
    ++constant_block_;
  }

  void place_variables() {
    if (pass_ == 1) {
      for (Symbol* symbol : pending_variables_) {
        symbol->value = location_++;
        symbol->known = true;
      }
      variable_sizes_.push_back(pending_variables_.size());
      pending_variables_.clear();
    } else if (variable_block_ < variable_sizes_.size()) {
      location_ += static_cast<std::uint32_t>(variable_sizes_[variable_block_]);
    }
    ++variable_block_;
  }

  // Constants and variables with no block after them go at the end.
  void place_leftovers() {
    if (constant_block_ < constant_blocks_.size() && constant_blocks_[constant_block_].size != 0) {
      place_constants();
    }
    const bool pending =
        pass_ == 1 ? !pending_variables_.empty() : variable_block_ < variable_sizes_.size();
    if (pending) place_variables();
  }

  void repeat(std::size_t index, std::size_t pos, std::size_t after, std::size_t end) {
    const std::string_view text = line(index).text;
    std::size_t stop = after;
    const Value count = expression(index, stop, end, 0);
    stop = skip_blanks(text, stop, end);
    if (stop >= end || text[stop] != ',') {
      error(stop, "repeat needs a count and a comma before its statement");
      return;
    }
    if (!count.known) {
      message(AssemblySeverity::kError, line_, pos,
              "a repeat count must be known where it stands (it uses a symbol defined later)");
      unknown_locations_.insert(key(line_, pos));
      return;
    }
    if (pass_ == 2 && unknown_locations_.contains(key(line_, pos))) return;
    if (count.word > kMaxRepeat) {
      error(skip_blanks(text, after, end),
            "repeat " + octal(count.word) + " is more than " + octal(kMaxRepeat) + " times");
      return;
    }
    ++repeating_;
    for (std::uint32_t n = 0; n < count.word && !stopped_ && !ended_ && !unwinding_; ++n) {
      statements(index, stop + 1, end);
    }
    --repeating_;
  }

  // --- macros

  // Where a define's body ends: the line of its terminate (or the end).
  // A define in a macro's body is met at every call: its end is found
  // once.
  std::size_t terminator(std::size_t begin) {
    if (terminators_.empty()) terminators_.assign(lines_.size() + 1, kUnknown);
    std::size_t& known = terminators_[begin];
    if (known == kUnknown) known = find_terminator(begin);
    return known;
  }

  std::size_t find_terminator(std::size_t begin) const {
    std::size_t depth = 0;
    for (std::size_t index = begin; index < lines_.size(); ++index) {
      const std::string_view word = first_word(line(index).text);
      const Pseudo kind = pseudo(word);
      if (kind == Pseudo::kDefine) ++depth;
      if (kind == Pseudo::kTerminate) {
        if (depth == 0) return index;
        --depth;
      }
    }
    return lines_.size();
  }

  void define(std::size_t index, std::size_t pos, std::size_t after, std::size_t end) {
    if (repeating_ != 0) {
      // Its body lines follow its own line, which a repeat cannot give twice.
      error(pos, "define cannot be repeated");
      return;
    }
    const std::string_view text = line(index).text;
    std::size_t at = skip_blanks(text, after, end);
    while (at < end && (text[at] == '\t' || is_blank(text[at]))) ++at;
    const Word name_word = word_at(text, at);
    const std::string_view name = name_word.text;
    const std::size_t last = terminator(index + 1);
    const std::size_t after_last = std::min(last + 1, lines_.size());
    if (calls_.empty()) {
      if (pass_ == 2) {
        for (std::size_t body = index; body < after_last; ++body) list_nothing(body);
      }
      next_line_ = after_last;
    } else {
      next_body_ = after_last;
    }
    if (last >= lines_.size()) error(pos, "define without its terminate");
    if (name_word.empty() || name_word.number) {
      error(at, "define needs a macro name");
      return;
    }
    Macro macro;
    macro.name = name;
    macro.body_begin = index + 1;
    macro.body_end = std::min(last, lines_.size());
    at += name.size();
    while (at < end) {
      at = skip_blanks(text, at, end);
      while (at < end && (text[at] == '\t' || text[at] == ',' || is_blank(text[at]))) ++at;
      if (at >= end || text[at] == '/') break;
      const std::string_view dummy_name = word_at(text, at).text;
      if (dummy_name.empty()) {
        error(at, "unexpected " + shown(text[at]) + " among the dummy arguments");
        break;
      }
      macro.dummies.emplace_back(dummy_name);
      at += dummy_name.size();
    }
    Macro& defined = macros_[std::string(name)];
    defined = std::move(macro);
    entry(name).macro = &defined;
  }

  // The macro a statement's first word calls: its own name, or a beginning
  // of one macro's name that no other shares and that is not a symbol.
  const Macro* macro_called(std::string_view word) const {
    if (const Symbol* found = find_symbol(word)) {
      if (found->macro != nullptr) return found->macro;
      if (defined_here(*found)) return nullptr;
    }
    if (macros_.empty() || dummy(word) != nullptr) return nullptr;
    // The first name that begins with the word, if no other does.
    const auto first = macros_.lower_bound(word);
    if (first == macros_.end() || first->first.compare(0, word.size(), word) != 0) return nullptr;
    const auto next = std::next(first);
    if (next != macros_.end() && next->first.compare(0, word.size(), word) == 0) return nullptr;
    return &first->second;
  }

  // The arguments run to the end of the line or a comment, split at
  // commas; each is an expression, valued here, in the caller's terms.
  void arguments(Call& frame, std::size_t index, std::size_t pos, std::size_t end) {
    const std::string_view text = line(index).text;
    const std::size_t dummies = frame.macro->dummies.size();
    for (std::size_t given = 0; pos < end; ++given) {
      std::size_t stop = pos;
      while (stop < end && text[stop] != ',' && text[stop] != '/') ++stop;
      const std::size_t at = skip_spacing(text, pos, stop);
      const bool last = stop >= end || text[stop] == '/';
      if (at == stop && last) return;  // nothing more, or a comment
      if (given >= dummies) {
        error(at, frame.macro->name + " takes " + decimal(dummies) + " argument" +
                      (dummies == 1 ? "" : "s"));
        return;
      }
      if (at < stop) {
        std::size_t next = at;
        frame.arguments[given] = expression(index, next, stop, 0);
        next = skip_spacing(text, next, stop);
        if (next < stop) error(next, "unexpected " + shown(text[next]) + " in an argument");
      }
      if (last) return;
      pos = stop + 1;
    }
  }

  void call(const Macro& macro, std::size_t index, std::size_t pos, std::size_t after,
            std::size_t end) {
    Call frame{&macro, std::vector<Value>(macro.dummies.size()), {location_, true}, line_, pos};
    arguments(frame, index, after, end);
    if (calls_.size() >= kMaxCallDepth) {
      error(pos, "macro calls nest more than " + decimal(kMaxCallDepth) + " deep (does " +
                     macro.name + " call itself?)");
      unwinding_ = true;
      return;
    }
    calls_.push_back(std::move(frame));
    // Errors and columns are the body line's; the words are listed with
    // the line that called.
    const std::size_t caller_line = line_;
    const std::size_t caller_next = next_body_;
    for (std::size_t body = macro.body_begin;
         body < macro.body_end && !stopped_ && !ended_ && !unwinding_;) {
      line_ = body;
      next_body_ = body + 1;
      statements(body, 0, line(body).text.size());
      body = next_body_;
    }
    line_ = caller_line;
    next_body_ = caller_next;
    calls_.pop_back();
    if (calls_.empty()) unwinding_ = false;
  }

  void finish() {
    if (!result_.ok()) {
      result_.memory = ProgramMemory(0);
      result_.start.reset();
    }
    // Sorted as views, then copied once.
    std::vector<std::pair<std::string_view, const Symbol*>> own;
    for (const auto& [name, symbol] : symbols_) {
      if (symbol.source && symbol.known) own.emplace_back(name, &symbol);
    }
    for (const auto& entry : macros_) own.emplace_back(entry.first, nullptr);
    std::sort(own.begin(), own.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    result_.symbols.reserve(own.size());
    for (const auto& [name, symbol] : own) {
      if (symbol == nullptr) {
        result_.symbols.push_back({std::string(name), 0, AssemblySymbolKind::kMacro});
      } else {
        result_.symbols.push_back({std::string(name), symbol->value, symbol->kind});
      }
    }
    std::stable_sort(result_.messages.begin(), result_.messages.end(),
                     [this](const AssemblyMessage& a, const AssemblyMessage& b) {
                       const auto file_a = file_index(a.file);
                       const auto file_b = file_index(b.file);
                       if (file_a != file_b) return file_a < file_b;
                       if (a.line != b.line) return a.line < b.line;
                       return a.column < b.column;
                     });
    result_.messages.erase(std::unique(result_.messages.begin(), result_.messages.end(),
                                       [](const AssemblyMessage& a, const AssemblyMessage& b) {
                                         return a.file == b.file && a.line == b.line &&
                                                a.column == b.column && a.text == b.text &&
                                                a.severity == b.severity;
                                       }),
                           result_.messages.end());
  }

  std::size_t file_index(const std::string& name) const {
    for (std::size_t n = 0; n < sources_.size(); ++n) {
      if (sources_[n].name == name) return n;
    }
    return sources_.size();
  }

  const std::vector<AssemblySource>& sources_;
  bool listing_;
  std::vector<SourceLine> lines_;
  Assembly result_;
  int pass_ = 1;

  SymbolTable symbols_;
  std::map<std::string, Macro, std::less<>> macros_;
  std::vector<Call> calls_;
  std::vector<ConstantBlock> constant_blocks_;
  std::size_t constant_block_ = 0;
  std::vector<Symbol*> pending_variables_;
  static constexpr std::size_t kUnknown = ~std::size_t{0};
  std::vector<std::size_t> terminators_;  // by a define's next line
  mutable std::string_view last_name_;
  mutable const Symbol* last_symbol_ = nullptr;
  std::vector<std::size_t> variable_sizes_;
  std::size_t variable_block_ = 0;
  std::unordered_set<std::uint64_t, NumberHash> unknown_locations_;
  std::array<std::uint32_t, kFieldWords> stored_by_{};

  std::uint32_t location_ = kFirstLocation;
  std::uint32_t radix_ = 8;
  bool expect_title_ = true;
  bool ended_ = false;
  bool stopped_ = false;
  // Set where calls nest too deep: every call open returns at once, and
  // the line that made the outermost goes on, so that a macro calling
  // itself twice over does not make 2^64 calls.
  bool unwinding_ = false;
  std::size_t repeating_ = 0;  // repeats open
  std::unordered_set<std::string, NameHash, NameEqual> said_;
  bool stored_wrapped_ = false;
  std::size_t statements_ = 0;
  std::size_t line_ = 0;         // the line being read, for messages: a macro's body line
  std::size_t listed_line_ = 0;  // the source line being read, which lists the words
  std::size_t next_line_ = 0;    // where the main loop goes on (past a define)
  std::size_t next_body_ = 0;    // where a macro's body goes on (past a define in it)
};

}  // namespace

std::string AssemblyMessage::formatted() const {
  return file + ':' + decimal(line) + ':' + decimal(column) + ": " +
         (severity == AssemblySeverity::kError ? "error: " : "warning: ") + text;
}

Assembly assemble(const std::vector<AssemblySource>& sources, const AssemblyOptions& options) {
  return Assembler(sources, options).run();
}

Assembly assemble(const std::vector<AssemblySource>& sources) { return assemble(sources, {}); }

Assembly assemble(std::string_view text, std::string_view name) {
  const std::vector<AssemblySource> sources = {{std::string(name), std::string(text)}};
  return assemble(sources);
}

}  // namespace tapewise
