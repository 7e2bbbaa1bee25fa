// Helpers shared by the tests: byte strings written as hex, the code table
// written out, tapes and line lengths for listings of every shape, a
// listing's reading as a whole, and suites run once for each kernel this
// processor runs.
// Feeding converters is in support/feeding.h, which the fuzzers share.
#ifndef TAPEWISE_TESTS_TEST_SUPPORT_H
#define TAPEWISE_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "converter.h"
#include "feeding.h"
#include "kernel/kernels.h"

namespace tapewise::test_support {

// "BC 38 0B" -> the three bytes 0xBC 0x38 0x0B.
inline std::string from_hex(std::string_view hex) {
  std::string bytes;
  std::istringstream in{std::string(hex)};
  unsigned value = 0;
  while (in >> std::hex >> value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// A program tape's word as its three frames: 0x80 and six bits each, the
// highest first, so 320100 ("dio 100") is 9A 81 80.
inline std::string word_frames(std::uint32_t word) {
  return {static_cast<char>(0x80 | ((word >> 12) & 077)),
          static_cast<char>(0x80 | ((word >> 6) & 077)), static_cast<char>(0x80 | (word & 077))};
}
// The words one after another, each as its three frames.
inline std::string words_tape(std::initializer_list<std::uint32_t> words) {
  std::string tape;
  for (const std::uint32_t word : words) tape += word_frames(word);
  return tape;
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

// The piece, times times over.
inline std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Every byte value once, in order.
inline std::string all_bytes() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
  return bytes;
}

// Each code of the tape with its frame and its character in each case, as
// the FIO-DEC table has them; 0 where the code has none. Written out here,
// apart from the program's own tables, so that a wrong entry there shows.
struct CodeRow {
  unsigned code;
  unsigned char frame;
  char lower;
  char upper;
};
// clang-format off
inline constexpr std::array<CodeRow, 64> kCodeTable = {{
    {000, 0x80, ' ', ' '},   {001, 0x01, '1', '"'},   {002, 0x02, '2', '\''},  {003, 0x83, '3', '{'},
    {004, 0x04, '4', '}'},   {005, 0x85, '5', '|'},   {006, 0x86, '6', '&'},   {007, 0x07, '7', '<'},
    {010, 0x08, '8', '>'},   {011, 0x89, '9', '!'},   {012, 0x8A, 0, 0},       {013, 0x0B, '@', '@'},
    {014, 0x8C, 0, 0},       {015, 0x0D, 0, 0},       {016, 0x0E, 0, 0},       {017, 0x8F, 0, 0},
    {020, 0x10, '0', ':'},   {021, 0x91, '/', '?'},   {022, 0x92, 's', 'S'},   {023, 0x13, 't', 'T'},
    {024, 0x94, 'u', 'U'},   {025, 0x15, 'v', 'V'},   {026, 0x16, 'w', 'W'},   {027, 0x97, 'x', 'X'},
    {030, 0x98, 'y', 'Y'},   {031, 0x19, 'z', 'Z'},   {032, 0x1A, 0, 0},       {033, 0x9B, ',', '='},
    {034, 0x1C, 0, 0},       {035, 0x9D, 0, 0},       {036, 0x9E, '\t', '\t'}, {037, 0x1F, 0, 0},
    {040, 0x20, ';', '_'},   {041, 0xA1, 'j', 'J'},   {042, 0xA2, 'k', 'K'},   {043, 0x23, 'l', 'L'},
    {044, 0xA4, 'm', 'M'},   {045, 0x25, 'n', 'N'},   {046, 0x26, 'o', 'O'},   {047, 0xA7, 'p', 'P'},
    {050, 0xA8, 'q', 'Q'},   {051, 0x29, 'r', 'R'},   {052, 0x2A, 0, 0},       {053, 0xAB, 0, 0},
    {054, 0x2C, '-', '+'},   {055, 0xAD, ')', ']'},   {056, 0xAE, '~', '%'},   {057, 0x2F, '(', '['},
    {060, 0xB0, 0, 0},       {061, 0x31, 'a', 'A'},   {062, 0x32, 'b', 'B'},   {063, 0xB3, 'c', 'C'},
    {064, 0x34, 'd', 'D'},   {065, 0xB5, 'e', 'E'},   {066, 0xB6, 'f', 'F'},   {067, 0x37, 'g', 'G'},
    {070, 0x38, 'h', 'H'},   {071, 0xB9, 'i', 'I'},   {072, 0xBA, 0, 0},       {073, 0x3B, '.', '#'},
    {074, 0xBC, 0, 0},       {075, 0x3D, '\b', '\b'}, {076, 0x3E, 0, 0},       {077, 0xBF, 0, 0},
}};
// clang-format on

// Keeps everything, and fails the test that gets an empty piece: a
// converter never hands a Sink one.
class NoEmptyPiecesSink final : public Sink {
 public:
  bool put(const unsigned char* bytes, std::size_t size) override {
    EXPECT_NE(size, 0U) << "put of 0 bytes";
    text.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }
  std::string text;
};

// The kernels this processor runs, each suite's first parameter.
inline std::vector<const Kernel*> kernels() {
  const std::span<const Kernel* const> supported = supported_kernels();
  return {supported.begin(), supported.end()};
}

// Any of the four jobs, named, for tables that take each through the same
// steps: std::visit hands the job on as its own type.
struct NamedJob {
  const char* name;
  std::variant<Encoding, Decoding, Listing, Unlisting> job;
};

// A tape for listings of every shape: blank tape, whole words, split words
// and skipped frames, at least size frames.
inline std::string random_binary_tape(std::mt19937& random, std::size_t size) {
  std::string tape;
  while (tape.size() < size) {
    switch (random() % 4) {
      case 0: tape.append(random() % 80, '\0'); break;
      case 1:
        for (std::size_t n = random() % 60; n > 0; --n) {
          tape += static_cast<char>(0x80 | (random() & 0x3F));
        }
        break;
      default: tape += static_cast<char>(random()); break;
    }
  }
  return tape;
}

// Line lengths and gaps that make listings of every shape: the ends of the
// int range, none, and around the vector kernels' eight words.
inline constexpr int kPerlines[] = {INT_MIN, -3, 0, 1, 2, 7, 8, 9, 1000};
inline constexpr int kGaps[] = {-2, 0, 1, 3};

// Everything a reading of a listing comes to, to compare two readings
// whole.
struct Reading {
  std::string tape;
  std::size_t line = 0;  // 0: no error
  std::size_t column = 0;
  std::string reason;
  UnlisterCounts counts;

  bool operator==(const Reading& other) const {
    return tape == other.tape && line == other.line && column == other.column &&
           reason == other.reason && same_counts(counts, other.counts);
  }
  friend void PrintTo(const Reading& r, std::ostream* os) {
    *os << "tape " << to_hex(r.tape) << "; error at " << r.line << ":" << r.column << " \""
        << r.reason << "\"; " << counts_text(r.counts);
  }
};

// The listing read by a fresh copy of the job, fed in pieces ending at the
// cuts. The
// Sink fails the test that hands it an empty piece, as an error with
// nothing before it must not.
inline Reading read_back(const Unlisting& job, std::string_view listing,
                         const std::vector<std::size_t>& cuts = {}) {
  NoEmptyPiecesSink sink;
  Converter converter(sink, job);
  feed(converter, listing, cuts);
  const UnlistState& state = converter.job().state;
  Reading reading{.tape = sink.text, .counts = converter.job().counts()};
  if (state.error) {
    reading.line = state.error->line();
    reading.column = state.error->column();
    reading.reason = std::string(state.error->reason());
  }
  return reading;
}

// Kernels are shown by name in the reports.
}  // namespace tapewise::test_support
namespace tapewise {
inline void PrintTo(const Kernel* kernel, std::ostream* os) { *os << kernel->name; }
}  // namespace tapewise
namespace tapewise::test_support {

// A suite of named cases, run on every kernel: "HelloWorld_avx2". Each case
// has a name, by which it is shown.
template <class Case>
requires requires(const Case& c) { std::string(c.name); }
class KernelTest : public ::testing::TestWithParam<std::tuple<const Kernel*, Case>> {
 protected:
  static const Kernel& kernel() { return *std::get<0>(KernelTest::GetParam()); }
  static const Case& test_case() { return std::get<1>(KernelTest::GetParam()); }
};

template <class Generator>
auto on_every_kernel(Generator cases) {
  return ::testing::Combine(::testing::ValuesIn(kernels()), cases);
}

struct CaseOnKernelName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return std::string(std::get<1>(info.param).name) + "_" +
           std::string(std::get<0>(info.param)->name);
  }
};

// A suite run once on every kernel, named after it.
class EveryKernel : public ::testing::TestWithParam<const Kernel*> {
 protected:
  static const Kernel& kernel() { return *GetParam(); }
};

struct KernelName {
  std::string operator()(const ::testing::TestParamInfo<const Kernel*>& info) const {
    return std::string(info.param->name);
  }
};

}  // namespace tapewise::test_support

#endif  // TAPEWISE_TESTS_TEST_SUPPORT_H
