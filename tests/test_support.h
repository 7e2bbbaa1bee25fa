// Helpers shared by the tests: byte strings written as hex, and running a
// converter over an input fed whole or in pieces.
#ifndef TAPEWISE_TESTS_TEST_SUPPORT_H
#define TAPEWISE_TESTS_TEST_SUPPORT_H

#include <cstddef>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "output.h"

namespace tapewise::testing {

// "BC 38 0B" -> the three bytes 0xBC 0x38 0x0B.
inline std::string from_hex(std::string_view hex) {
  std::string bytes;
  std::istringstream in{std::string(hex)};
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

inline void append_hex(std::string& text, char c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  text += kDigits[byte >> 4];
  text += kDigits[byte & 15];
}

// The bytes as "BC 38 0B".
inline std::string to_hex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    if (!hex.empty()) hex += ' ';
    append_hex(hex, c);
  }
  return hex;
}

// Text with every byte outside printable ASCII shown as \xNN, for the
// names of test cases.
inline std::string printable(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      append_hex(shown, c);
    }
  }
  return shown;
}

inline std::span<const unsigned char> as_bytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Every byte value once, in order.
inline std::string all_bytes() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

// Feeds input to a fresh converter in pieces that end at the given
// positions, closes it, and returns what it wrote.
template <class Converter, class... Args>
std::string convert_split(std::string_view input, const std::vector<std::size_t>& cuts,
                          Args... args) {
  StringSink sink;
  Converter converter(sink, args...);
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    converter.write(as_bytes(input.substr(start, cut - start)));
    start = cut;
  }
  converter.write(as_bytes(input.substr(start)));
  converter.close();
  return sink.text;
}

template <class Converter, class... Args>
std::string convert(std::string_view input, Args... args) {
  return convert_split<Converter>(input, {}, args...);
}

// A Sink that takes limit bytes, then fails; it counts the calls it gets
// after failing, which should be none.
class FailingSink final : public Sink {
 public:
  explicit FailingSink(std::size_t limit) : limit_(limit) {}
  bool put(std::span<const unsigned char> bytes) override {
    if (failed) {
      ++calls_after_failure;
      return false;
    }
    if (taken + bytes.size() > limit_) {
      failed = true;
      return false;
    }
    taken += bytes.size();
    return true;
  }
  std::size_t taken = 0;
  bool failed = false;
  int calls_after_failure = 0;

 private:
  std::size_t limit_;
};

}  // namespace tapewise::testing

#endif  // TAPEWISE_TESTS_TEST_SUPPORT_H
