// The benchmark's inputs, made from a fixed seed so that every run sees the
// same bytes.
#ifndef TAPEWISE_BENCHMARKS_INPUTS_H
#define TAPEWISE_BENCHMARKS_INPUTS_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tapewise/program_tape.h"

namespace tapewise::bench {

inline constexpr std::uint64_t kSeed = 20261213;

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number from lo to hi, both included.
  std::size_t between(std::size_t lo, std::size_t hi) { return lo + next() % (hi - lo + 1); }
  bool one_in(std::size_t n) { return next() % n == 0; }

 private:
  std::uint64_t state_;
};

inline constexpr std::array<std::string_view, 48> kWords = {
    "the",   "of",     "and",    "to",     "in",   "a",      "is",      "that",
    "for",   "it",     "as",     "was",    "with", "be",     "by",      "on",
    "not",   "he",     "this",   "are",    "or",   "his",    "from",    "at",
    "which", "but",    "have",   "an",     "had",  "they",   "you",     "were",
    "tape",  "punch",  "reader", "frame",  "word", "memory", "program", "routine",
    "octal", "binary", "loader", "switch", "lamp", "drum",   "console", "typewriter"};
inline constexpr std::array<std::string_view, 8> kNames = {
    "Boston", "Digital", "Maynard", "Lincoln", "Spacewar", "Kotok", "Samson", "Whirlwind"};

// One word of a sentence, now and then a number or a name, in quotes or
// brackets, with the punctuation that may follow it.
inline std::string sentence_word(Random& random, bool first, bool last) {
  std::string word;
  if (random.one_in(12)) {
    word = std::to_string(random.between(0, 99999));
  } else if (random.one_in(10)) {
    word = kNames[random.next() % kNames.size()];
  } else {
    word = kWords[random.next() % kWords.size()];
    if (first) word[0] = static_cast<char>(word[0] - 'a' + 'A');
  }
  if (random.one_in(25)) word.insert(0, 1, '"').push_back('"');
  if (random.one_in(30)) word.insert(0, 1, '(').push_back(')');
  if (!last && random.one_in(8)) word += random.one_in(4) ? ";" : ",";
  if (last) word += ".?!:"[random.next() % 4 == 0 ? random.between(1, 3) : 0];
  return word;
}

// Sentences of 4 to 16 words, in lines of at most 72 columns, and now and
// then a blank line and a tab to start a paragraph.
inline std::string english(Random& random, std::size_t size) {
  std::string text;
  text.reserve(size + 256);
  std::size_t column = 0;
  while (text.size() < size) {
    const std::size_t words = random.between(4, 16);
    for (std::size_t i = 0; i < words; ++i) {
      const std::string word = sentence_word(random, i == 0, i + 1 == words);
      if (column + word.size() > 72) {
        text += '\n';
        column = 0;
        if (random.one_in(6)) {
          text += "\n\t";
          column = 8;
        }
      } else if (column > 0) {
        text += ' ';
        ++column;
      }
      text += word;
      column += word.size();
    }
  }
  text.resize(size);
  return text;
}

inline std::string binary_tape(Random& random, std::size_t size) {
  std::string tape;
  tape.reserve(size + 16);
  while (tape.size() < size) {
    tape.append(random.between(20, 200), '\0');
    const std::size_t words = random.between(50, 3000);
    for (std::size_t i = 0; i < 3 * words; ++i) {
      if (random.one_in(1000)) tape += static_cast<char>(0xC0 | (random.next() & 0x3F));
      tape += static_cast<char>(0x80 | (random.next() & 0x3F));
    }
  }
  tape.resize(size);
  return tape;
}

// A program tape of about size frames: a loader in the read-in part, then
// blocks of many words (a field's worth, over and over, each load of it
// with other words), and the jmp that starts the program. No real program
// is this long: a field holds 4096 words, so every block after the first
// few loads words again.
inline std::string program_tape(Random& random, std::size_t size) {
  ProgramMemory loader;
  for (std::uint32_t address = 07700; address < 07740; ++address) {
    loader.load(address, static_cast<std::uint32_t>(random.next()));
  }
  const std::string read_in = punch_read_in(loader, 07700, 100, 0);
  std::string tape = read_in;
  tape.reserve(size + (16 << 10));
  constexpr std::size_t kJmpFrames = 3;
  while (tape.size() < size) {
    ProgramMemory program;
    for (std::uint32_t address = 0; address < 07777; ++address) {
      program.load(address, static_cast<std::uint32_t>(random.next()));
    }
    const std::string punched = punch_blocks(read_in, program, 0, kFieldWords);
    tape.append(punched, read_in.size(), punched.size() - read_in.size() - kJmpFrames);
  }
  ProgramMemory none;
  const std::string end = punch_blocks(read_in, none, 0200, kFieldWords, 100);
  tape.append(end, read_in.size());
  return tape;
}

inline std::string random_bytes(Random& random, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t r = random.next();
    for (std::size_t j = 0; j < 8 && i + j < size; ++j)
      bytes[i + j] = static_cast<char>(r >> (8 * j));
  }
  return bytes;
}

}  // namespace tapewise::bench

#endif  // TAPEWISE_BENCHMARKS_INPUTS_H
