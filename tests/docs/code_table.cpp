// Writes the code table of tapewise(1) from what the library does, through
// its public API alone: each code's frame is decoded in both cases, and
// each byte encoded to see whether it has a code, so the page cannot tell
// a reader anything the program does not do.
//
//   code_table man/tapewise.1           rewrites the table in the page
//   code_table --check man/tapewise.1   fails, showing where, if it differs
//
// The table stands between the lines kBegin and kEnd of the page.
#include <tapewise/tapewise.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBegin = ".\\\" BEGIN code table, made by tests/docs/code_table.cpp\n";
constexpr std::string_view kEnd = ".\\\" END code table\n";

std::string hex(unsigned value) {
  std::array<char, 16> text{};  // room for any unsigned
  (void)std::snprintf(text.data(), text.size(), "%02X", value);
  return text.data();
}

std::string octal(unsigned value) {
  std::array<char, 16> text{};  // room for any unsigned
  (void)std::snprintf(text.data(), text.size(), "%03o", value);
  return text.data();
}

// A frame holds its code in bits 0 to 5 and the parity hole in bit 7,
// punched when the code has an even number of ones.
unsigned frame_of(unsigned code) {
  unsigned ones = 0;
  for (unsigned bits = code; bits != 0; bits >>= 1) ones += bits & 1U;
  return ones % 2 == 1 ? code : code | 0x80U;
}

// A character as the page shows it: its name where it has no glyph, and
// roff's escape where the character means something to roff.
struct Shown {
  std::string roff;
  std::size_t width = 0;  // columns on the terminal
};

Shown show(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() != 1) return {"?", 1};  // not a character: the check fails on it
  switch (text[0]) {
    case ' ': return {"space", 5};
    case '\t': return {"tab", 3};
    case '\b': return {"BS", 2};
    case '\\': return {"\\e", 1};
    case '-': return {"\\-", 1};
    case '\'': return {"\\(aq", 1};
    case '`': return {"\\(ga", 1};
    case '^': return {"\\(ha", 1};
    case '~': return {"\\(ti", 1};
    case '"': return {"\\(dq", 1};
    default: return {std::string(1, text[0]), 1};
  }
}

void pad(std::string& line, std::size_t& column, const Shown& shown, std::size_t width) {
  line += shown.roff;
  column += shown.width;
  while (column < width) {
    line += ' ';
    ++column;
  }
}

struct Frames {
  char upper_shift, lower_shift, carriage_return, closing;
};

// The shift, carriage-return and closing frames, as the encoder punches
// them: "A" is an upper-case shift, the "A" and the closing frame, and so on.
Frames control_frames() {
  const std::string upper = tapewise::encode("A");
  const std::string both = tapewise::encode("Aa");
  const std::string line = tapewise::encode("\n");
  const std::string empty = tapewise::encode("");
  return {upper.at(0), both.at(2), line.at(0), empty.at(0)};
}

// One half of a row: code, frame in hex and octal, lower and upper case.
void half_row(std::string& line, std::size_t& column, unsigned code, const Frames& frames,
              std::size_t start) {
  const unsigned frame = frame_of(code);
  const char byte = static_cast<char>(frame);
  pad(line, column, {octal(code), 3}, start + 6);
  pad(line, column, {hex(frame), 2}, start + 10);
  pad(line, column, {octal(frame), 3}, start + 15);
  if (byte == frames.upper_shift) {
    pad(line, column, {"shift to upper case", 19}, 0);
  } else if (byte == frames.lower_shift) {
    pad(line, column, {"shift to lower case", 19}, 0);
  } else if (byte == frames.carriage_return) {
    pad(line, column, {"carriage return: line feed", 26}, 0);
  } else {
    pad(line, column, show(tapewise::decode(std::string(1, byte))), start + 22);
    const std::string shifted{frames.upper_shift, byte};
    pad(line, column, show(tapewise::decode(shifted)), start + 29);
  }
}

std::string escaped(char c) {
  switch (c) {
    case '\\': return "\\e";
    case '^': return "\\(ha";
    case '`': return "\\(ga";
    default: return std::string(1, c);
  }
}

// The bytes that have no code: the encoder punches nothing for them but
// the closing frame.
std::string bytes_without_code(const Frames& frames) {
  std::vector<std::string> parts;
  int first = -1;
  auto end_run = [&](int last) {
    if (first < 0) return;
    const std::string from = "0x" + hex(static_cast<unsigned>(first));
    parts.push_back(first == last ? from : from + " to 0x" + hex(static_cast<unsigned>(last)));
    first = -1;
  };
  for (int byte = 0; byte < 256; ++byte) {
    const bool coded =
        tapewise::encode(std::string(1, static_cast<char>(byte))) != std::string(1, frames.closing);
    const bool printable = byte > 0x20 && byte < 0x7F;
    if (coded || printable) end_run(byte - 1);
    if (coded) continue;
    if (printable) {
      // An unbreakable space keeps each character with its value.
      parts.push_back(escaped(static_cast<char>(byte)) + "\\ (0x" +
                      hex(static_cast<unsigned>(byte)) + ")");
    } else if (first < 0) {
      first = byte;
    }
  }
  end_run(255);
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

// Two halves side by side, codes 000 to 037 and 040 to 077.
constexpr std::size_t kRightHalf = 32;

std::string header_line(bool second) {
  std::string line;
  std::size_t column = 0;
  for (std::size_t start : {std::size_t{0}, kRightHalf}) {
    pad(line, column, {}, start);
    if (second) {
      pad(line, column, {"code", 4}, start + 6);
      pad(line, column, {"hex", 3}, start + 10);
      pad(line, column, {"oct", 3}, start + 15);
      pad(line, column, {"lower", 5}, start + 22);
      pad(line, column, {"upper", 5}, 0);
    } else {
      pad(line, column, {}, start + 6);
      pad(line, column, {"frame", 5}, 0);
    }
  }
  return line;
}

std::string table() {
  const Frames frames = control_frames();
  std::ostringstream out;
  out << kBegin;
  out << ".PP\n.in +4n\n.EX\n";
  out << header_line(false) << '\n' << header_line(true) << '\n';
  for (unsigned code = 0; code < 32; ++code) {
    std::string line;
    std::size_t column = 0;
    half_row(line, column, code, frames, 0);
    pad(line, column, {}, kRightHalf);
    half_row(line, column, code + 32, frames, kRightHalf);
    while (line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
  out << ".EE\n.in\n.PP\n";
  const auto closing = static_cast<unsigned char>(frames.closing);
  out << "BS is backspace (0x08).\n"
      << "Every tape that\n.B \\-f\npunches ends with the closing frame 0x" << hex(closing)
      << " (code " << octal(closing & 0x3FU) << "), which\n.B \\-a\nreads as\n.BR "
      << show(tapewise::decode(std::string(1, frames.closing))).roff << " .\n";
  out << "The bytes that have no code, which\n.B \\-f\ndrops: " << bytes_without_code(frames)
      << ".\n";
  out << kEnd;
  return out.str();
}

// The page with its table replaced by the one the library gives; empty when
// the page has no table.
std::string with_table(const std::string& page) {
  const std::size_t begin = page.find(kBegin);
  const std::size_t end = page.find(kEnd, begin == std::string::npos ? 0 : begin);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return page.substr(0, begin) + table() + page.substr(end + kEnd.size());
}

int first_difference(const std::string& a, const std::string& b) {
  std::istringstream in_a(a);
  std::istringstream in_b(b);
  std::string line_a;
  std::string line_b;
  for (int line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
    const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (!more_a && !more_b) return 0;
    if (more_a != more_b || line_a != line_b) {
      std::cerr << "line " << line << " is\n  " << line_a << "\nwhere the library gives\n  "
                << line_b << '\n';
      return line;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const bool check = !args.empty() && args.front() == "--check";
  if (args.size() != (check ? 2U : 1U)) {
    std::cerr << "usage: code_table [--check] man/tapewise.1\n";
    return 2;
  }
  const std::string path(args.back());
  std::ifstream in(path, std::ios::binary);
  std::stringstream page;
  page << in.rdbuf();
  const std::string updated = with_table(page.str());
  if (!in || updated.empty()) {
    std::cerr << path << ": no code table between\n" << kBegin << "and\n" << kEnd;
    return 1;
  }
  if (check) {
    if (updated == page.str()) return 0;
    std::cerr << path << ": the code table is not what the library does: ";
    first_difference(page.str(), updated);
    std::cerr << "code_table " << path << " rewrites it.\n";
    return 1;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << updated;
  return out.flush() ? 0 : 1;
}
