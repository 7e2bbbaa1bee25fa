// What tapewise-report says of any bytes at all, as lines and as JSON: no
// crash; the same lines and the same object however the tape is cut; the
// object well-formed JSON, its counts of parts and faults the lengths of
// its arrays, a line for each part and fault; and any bytes as a JSON
// string (a file's name) well-formed, valid UTF-8 with no control
// character left bare.
//
// The fuzz data starts with the parameters (where to cut, how to read the
// tape, the field); the rest is the tape, and the name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "tapewise/program_tape.h"
#include "tapewise/sha256.h"
#include "tapewise/tape_report.h"

namespace tapewise::fuzz {
namespace {

// Checks JSON as RFC 8259 has it, the slow, obvious way: a value at a
// time, strings byte by byte, UTF-8 by its ranges of bytes.
class JsonCheck {
 public:
  explicit JsonCheck(std::string_view text) : text_(text) {}

  bool whole() {
    if (!value()) return false;
    return at_ == text_.size();
  }

  bool string() {
    if (!take('"')) return false;
    while (at_ < text_.size()) {
      const auto byte = static_cast<unsigned char>(text_[at_++]);
      if (byte == '"') return true;
      if (byte < 0x20) return false;
      if (byte == '\\' && !escape()) return false;
      if (byte >= 0x80 && !utf8(byte)) return false;
    }
    return false;
  }

 private:
  bool value() {
    if (at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{': return members('{', '}', true);
      case '[': return members('[', ']', false);
      case '"': return string();
      case 'n': return word("null");
      case 't': return word("true");
      case 'f': return word("false");
      default: return number();
    }
  }

  bool members(char open, char close, bool named) {
    take(open);
    if (take(close)) return true;
    do {
      if (named && !(string() && take(':'))) return false;
      if (!value()) return false;
    } while (take(','));
    return take(close);
  }

  // The report's numbers are whole and not negative.
  bool number() {
    const std::size_t first = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == first) return false;
    return text_[first] != '0' || at_ == first + 1;
  }

  bool escape() {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    if (std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos) return true;
    if (c != 'u' || at_ + 4 > text_.size()) return false;
    for (int i = 0; i < 4; ++i) {
      if (std::string_view("0123456789abcdefABCDEF").find(text_[at_++]) == std::string_view::npos)
        return false;
    }
    return true;
  }

  bool utf8(unsigned char first) {
    int more = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (first >= 0xC2 && first <= 0xDF) {
      more = 1;
    } else if (first >= 0xE0 && first <= 0xEF) {
      more = 2;
      low = first == 0xE0 ? 0xA0 : low;
      high = first == 0xED ? 0x9F : high;
    } else if (first >= 0xF0 && first <= 0xF4) {
      more = 3;
      low = first == 0xF0 ? 0x90 : low;
      high = first == 0xF4 ? 0x8F : high;
    } else {
      return false;
    }
    for (int i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
      if (at_ >= text_.size()) return false;
      const auto byte = static_cast<unsigned char>(text_[at_++]);
      if (byte < low || byte > high) return false;
    }
    return true;
  }

  bool word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

class Lines final : public TapeReportLines {
 public:
  void line(std::string_view line) override {
    text.append(line).push_back('\n');
    if (line.starts_with("fault: ")) ++faults;
    if (line.starts_with("read-in: ") || line.starts_with("block ") || line.starts_with("program "))
      ++parts;
  }
  std::string text;
  std::size_t faults = 0;
  std::size_t parts = 0;
};

// A program's arrays as long as its counts and its lines; the load and the
// memory hash only where the tape is read as a program.
void check_facts(const TapeReport& report, const Lines& lines) {
  if (report.reading == TapeKind::kProgram) {
    FUZZ_CHECK(report.parts.size() == report.program_counts.parts);
    FUZZ_CHECK(report.faults.size() == report.program_counts.faults);
    FUZZ_CHECK(lines.parts == report.parts.size());
    FUZZ_CHECK(lines.faults == report.faults.size());
    FUZZ_CHECK(report.program_words <= report.program_counts.loaded_words);
    FUZZ_CHECK(report.memory_sha256.size() == 64);
    FUZZ_CHECK(report.load != LoadCommand::kNone);
  } else {
    FUZZ_CHECK(report.parts.empty() && report.faults.empty());
    FUZZ_CHECK(report.load == LoadCommand::kNone && report.memory_sha256.empty());
  }
}

void check(FuzzedDataProvider& data) {
  const Cuts cuts(data);
  TapeReportOptions options;
  switch (data.ConsumeIntegralInRange(0, 2)) {
    case 1: options.read_as = TapeKind::kProgram; break;
    case 2: options.read_as = TapeKind::kText; break;
    default: break;
  }
  options.field = data.ConsumeIntegralInRange<unsigned>(0, kFields - 1);
  const std::string name = data.ConsumeRandomLengthString(64);
  const std::string tape = data.ConsumeRemainingBytesAsString();

  Lines whole_lines;
  TapeReporter whole(options, &whole_lines);
  whole.write(tape);
  whole.close();
  Lines cut_lines;
  TapeReporter cut(options, &cut_lines);
  std::size_t at = 0;
  for (const std::size_t end : cuts.in(tape.size())) {
    cut.write(std::string_view(tape).substr(at, end - at));
    at = end;
  }
  cut.write(std::string_view(tape).substr(at));
  cut.close();
  cut.write("after close");  // adds nothing

  const TapeReport& report = whole.report();
  const std::string json = tape_report_json(report, name);
  FUZZ_CHECK(json == tape_report_json(cut.report(), name));
  FUZZ_CHECK(whole_lines.text == cut_lines.text);
  FUZZ_CHECK(JsonCheck(json).whole());
  FUZZ_CHECK(JsonCheck(tape_error_json(name, name)).whole());
  FUZZ_CHECK(report.bytes == tape.size());
  FUZZ_CHECK(report.sha256 == sha256_hex(tape));
  check_facts(report, whole_lines);
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
