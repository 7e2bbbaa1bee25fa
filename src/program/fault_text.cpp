// Each fault of a program tape in one line: where, in which part, and what
// the words say, addresses and words in octal.
#include <array>
#include <cstdio>
#include <string>

#include "tapewise/octal.h"
#include "tapewise/program_tape.h"

namespace tapewise {

namespace {

// printf into a string; std::to_string would bring its table of digits
// into a shared library's exports.
template <class... Values>
std::string format(const char* pattern, Values... values) {
  // snprintf cuts a longer text to 255 characters and a NUL, so a pattern with its values must fit
  // in that. The values pass through C varargs: each must have exactly the type its % names.
  std::array<char, 256> text{};
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the patterns are this file's own
  (void)std::snprintf(text.data(), text.size(), pattern, values...);
  return text.data();
}

// Blocks count from 1 within their program; the read-in part has number 0, which is never printed.
std::string part_name(const ProgramFault& fault) {
  return fault.part_kind == PartKind::kReadIn ? std::string("read-in part")
                                              : format("block %zu", fault.part);
}

const char* plural(std::uint64_t count) { return count == 1 ? "" : "s"; }

}  // namespace

std::string describe(const ProgramFault& fault) {
  std::string line = format("frame %llu: ", static_cast<unsigned long long>(fault.frame));
  // std::uint64_t is unsigned long on some platforms, so it is cast to match %llu.
  const auto count = static_cast<unsigned long long>(fault.count);
  // What word, expected and count hold depends on the kind, so each case reads them its own way.
  switch (fault.kind) {
    case FaultKind::kBadChecksum:
      line += part_name(fault) + ": checksum " + octal(fault.word, kWordDigits) + " punched, " +
              octal(fault.expected, kWordDigits) + " computed";
      break;
    case FaultKind::kNotDio:
    case FaultKind::kRealigned:
      // The reader gives the number of the block it was still waiting for, hence "before".
      line += fault.part_kind == PartKind::kReadIn ? std::string("read-in part")
                                                   : "before " + part_name(fault);
      line += ": " + octal(fault.word, kWordDigits) + " where a dio or jmp must stand";
      if (fault.kind == FaultKind::kRealigned) {
        line += format(
            "; the words are in step again after blank frames, at frame %llu, as after a frame "
            "lost or doubled or a splice",
            static_cast<unsigned long long>(fault.in_step_frame));
      }
      // count includes the word already shown, so a single word needs no total.
      if (fault.count > 1) line += format(" (%llu words passed over)", count);
      break;
    case FaultKind::kEmptyBlock:
      // word is the dio B and expected the dio A before it; the mask drops their opcodes and
      // leaves the addresses.
      line += part_name(fault) + ": dio " + octal(fault.word & kAddressMask) + " after dio " +
              octal(fault.expected & kAddressMask) + ", not above it: a block of no words";
      break;
    case FaultKind::kCutShort:
      if (fault.part_kind == PartKind::kReadIn) {
        line += format(
            "the tape ends inside the read-in part, after %llu word%s loaded, before its jmp",
            count, plural(fault.count));
      } else if (fault.expected > 0) {
        // expected is B - A, at least 1 once a block has begun; 0 means the tape ended between
        // blocks. The temporary behind c_str() lives until the whole statement ends.
        line += format("the tape ends inside %s, after %llu of its %u words",
                       part_name(fault).c_str(), count, fault.expected);
        if (fault.count == fault.expected) line += ", before its checksum";
      } else {
        line += format("the tape ends where %s or the jmp that starts the program must stand",
                       part_name(fault).c_str());
      }
      // Here word is no tape word but the number of frames, 1 or 2, of the one left unfinished.
      if (fault.word > 0) line += format(", inside a word (%u of its 3 frames)", fault.word);
      break;
    case FaultKind::kAfterEnd:
      // count is in frames: two whole words and one frame more give 7.
      line += format("%llu binary frame%s after the jmp that starts the program", count,
                     plural(fault.count));
      break;
    case FaultKind::kLoadedTwice:
      // word holds the first address loaded again, field included, so it is not padded to a word's
      // digits.
      line += format("%s: %llu word%s loaded where earlier words were, the first at ",
                     part_name(fault).c_str(), count, plural(fault.count)) +
              octal(fault.word);
      break;
    case FaultKind::kSpliced:
      line += format(
          "the tape ends inside %s, after %llu of its %u words, and goes on with "
          "another tape after blank frames",
          part_name(fault).c_str(), count, fault.expected);
      break;
    case FaultKind::kFrameMissing:
    case FaultKind::kFrameDoubled: {
      const bool missing = fault.kind == FaultKind::kFrameMissing;
      line += part_name(fault) + (missing ? ": a frame seems to be missing here"
                                          : ": a frame seems to be doubled here");
      // count is how many later words could equally have had the slip; it stays 0 for the read-in
      // part.
      if (fault.count > 0)
        line += format(" or in one of the %llu word%s after", count, plural(fault.count));
      line += missing ? ": the words after it are in step again if one is added"
                      : ": the words after it are in step again if it is taken out";
      break;
    }
  }
  return line;
}

}  // namespace tapewise
