// Memory listings read back into memory: "ADDRESS:<tab>WORD" lines, as
// tapewise-report --memory prints them, so that a dump patched by hand
// punches back into a tape.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/assembler.h"
#include "tapewise/loader_tape.h"
#include "tapewise/octal.h"
#include "tapewise/program_tape.h"

namespace tapewise {

namespace {

// A carriage return counts as a blank, so a line ending in CR LF reads the same as one ending in
// LF alone.
constexpr bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
constexpr bool is_octal(char c) { return c >= '0' && c <= '7'; }

// One line being read: where its next character is, from column 1.
struct Cursor {
  std::string_view line;
  std::size_t at = 0;

  bool done() const { return at >= line.size(); }
  // Past the end this gives '\n', which can't stand inside a line because read() splits the text
  // there; shown() turns it into words for a message.
  char peek() const { return done() ? '\n' : line[at]; }
  std::size_t column() const { return at + 1; }
  void skip_blanks() {
    while (!done() && is_blank(line[at])) ++at;
  }
  // An octal number up to limit, or empty where no digit stands here or it
  // is larger (then overflow says so).
  std::optional<std::uint32_t> number(std::uint32_t limit, bool& overflow) {
    // Digits are consumed even after the limit is passed, and overflow stays set once raised, so a
    // run long enough to wrap value is still refused. With limit 07777, "10000" raises it at the
    // fifth digit, when value is 4096.
    std::uint64_t value = 0;
    const std::size_t first = at;
    overflow = false;
    while (!done() && is_octal(line[at])) {
      value = value * 8 + static_cast<std::uint32_t>(line[at] - '0');
      if (value > limit) overflow = true;
      ++at;
    }
    // With no digit, the cursor has not moved, so the caller's peek() shows the character that
    // stood in the number's place.
    if (at == first || overflow) return std::nullopt;
    return static_cast<std::uint32_t>(value);
  }
};

std::string shown(char c) {
  if (c == '\n') return "the line's end";
  return std::string("'") + c + "'";
}

// Reads sources line by line into an Assembly it refers to but does not own, which must outlive
// it.
class ListingReader {
 public:
  explicit ListingReader(Assembly& result) : result_(result) {}

  void read(const AssemblySource& source) {
    std::size_t line_number = 0;
    std::string_view rest = source.text;
    while (!rest.empty()) {
      const std::size_t end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      // A last line without a newline is still read, and a newline at the very end starts no
      // further line.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      ++line_number;
      read_line(source.name, line_number, line);
    }
  }

 private:
  void error(const std::string& file, std::size_t line, std::size_t column, std::string text) {
    AssemblyMessage message;
    message.severity = AssemblySeverity::kError;
    message.file = file;
    message.line = line;
    message.column = column;
    message.text = std::move(text);
    result_.messages.push_back(std::move(message));
  }

  // Each check returns before memory is touched, so a line loads whole or leaves one message, and
  // reading goes on with the next line.
  void read_line(const std::string& file, std::size_t number, std::string_view text) {
    Cursor cursor{text};
    cursor.skip_blanks();
    if (cursor.done()) return;
    bool overflow = false;
    const std::size_t address_column = cursor.column();
    const std::optional<std::uint32_t> address = cursor.number(kAddressMask, overflow);
    if (!address) {
      error(file, number, address_column,
            overflow ? "address outside 0-7777: memory listings are of field 0"
                     : "expected an octal address, found " + shown(cursor.peek()));
      return;
    }
    if (cursor.peek() != ':') {
      error(file, number, cursor.column(),
            "expected ':' after the address, found " + shown(cursor.peek()));
      return;
    }
    // Blanks may follow the colon but not precede it: "100:5" loads, while "100 :5" is refused at
    // column 4.
    ++cursor.at;
    cursor.skip_blanks();
    const std::size_t word_column = cursor.column();
    const std::optional<std::uint32_t> word = cursor.number(kWordMask, overflow);
    if (!word) {
      error(file, number, word_column,
            overflow ? "word over 18 bits: 777777 is the largest"
                     : "expected an octal word, found " + shown(cursor.peek()));
      return;
    }
    cursor.skip_blanks();
    // This also catches a digit that is not octal: in "100:1238" the word stops at 123, and the 8
    // is reported at column 8.
    if (!cursor.done()) {
      error(file, number, cursor.column(),
            "expected the line's end after the word, found " + shown(cursor.peek()));
      return;
    }
    // The first word stays, and a repeat is an error even if the words agree.
    if (result_.memory.loaded(*address)) {
      error(file, number, address_column, "address " + octal(*address) + " given twice");
      return;
    }
    result_.memory.load(*address, *word);
    AssemblyListingLine listed;
    listed.file = file;
    listed.line = number;
    listed.location = *address;
    listed.word = *word;
    listed.text = std::string(text.substr(0, text.size() - (text.ends_with('\r') ? 1 : 0)));
    result_.listing.push_back(std::move(listed));
  }

  Assembly& result_;
};

}  // namespace

// One reader serves all the sources, so an address given in two of them is caught as a repeat. Bad
// lines don't throw: they leave messages beside the words that did load.
Assembly read_memory_listing(const std::vector<AssemblySource>& sources) {
  Assembly result;
  ListingReader reader(result);
  for (const AssemblySource& source : sources) reader.read(source);
  return result;
}

Assembly read_memory_listing(std::string_view text, std::string_view name) {
  return read_memory_listing({AssemblySource{std::string(name), std::string(text)}});
}

}  // namespace tapewise
