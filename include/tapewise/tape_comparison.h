// tapewise: two tapes compared, as an archivist asks of them: is this the
// same program as that one, and what changed.
//
// Two program tapes are compared by what they load and where they start,
// not by their frames: the same program punched on another length of
// leader, in blocks of another size, or as read-in pairs where the other
// has blocks behind a loader, is the same. The program is what the tape
// runs in the end, as program_source.h has it: on a tape with blocks, the
// words its blocks load and the jmp after them; on a tape of read-in pairs
// only, the words the pairs store and their jmp. The loader that a read-in
// part loads to read the blocks is not the program, and is left out: a
// tape punched behind tapewise-asm's loader and one behind a loader of its
// own time that load the same program are the same.
//
//   spacewar.rim, and the same with one word of a block changed and its
//   checksum mended: different, one word at one address, both words given
//   in octal and as instructions
//
// Two text tapes are compared by their texts, as tapewise -a reads them,
// in a unified diff (as diff -u makes, 3 lines of context). Any other two
// (a program and a text, binary frames, blank tape) are compared frame by
// frame, as cmp -l does, but with frames counted from 0 as everywhere in
// tapewise: the first differences, a count of the rest, and the lengths.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_TAPE_COMPARISON_H
#define TAPEWISE_TAPE_COMPARISON_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

// How both tapes are read: as each is judged (judge_tape()), or both as
// programs, or both as text, whatever they look like.
enum class ComparedAs : std::uint8_t { kJudged, kPrograms, kTexts };

struct ComparisonOptions {
  ComparedAs read_as = ComparedAs::kJudged;
  // The field both program tapes are loaded into (0 to 017).
  unsigned field = 0;
  // How many differing frames are kept, the rest only counted.
  std::size_t frames_kept = 20;
  // The lines of context around each change of a text.
  std::size_t context_lines = 3;
};

// What was compared: what the programs load, the texts, or the frames.
enum class ComparisonKind : std::uint8_t { kPrograms, kTexts, kFrames };

// The ids that the bindings give these, at the index of each value, which
// stay as they are from one version to the next.
inline constexpr std::array<const char*, 3> kComparedAsIds = {"judged", "programs", "texts"};
inline constexpr std::array<const char*, 3> kComparisonKindIds = {"programs", "texts", "frames"};
static_assert(static_cast<std::size_t>(ComparedAs::kTexts) + 1 == kComparedAsIds.size() &&
                  static_cast<std::size_t>(ComparisonKind::kFrames) + 1 ==
                      kComparisonKindIds.size(),
              "every kind has its id");

// An address (field added) whose word differs: loaded by both with other
// words, or by one only. Each word loaded is also given as the simulator's
// "examine -m" shows it there (instruction()); empty where none is loaded.
struct WordDifference {
  std::uint32_t address = 0;
  std::optional<std::uint32_t> word_a;
  std::optional<std::uint32_t> word_b;
  std::string instruction_a;
  std::string instruction_b;
};

// Addresses first to last, both loaded, field added.
struct AddressRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// One program tape, as the comparison read it.
struct ComparedProgram {
  // The program's words (the loader's left out), and the read-in part's
  // words left out as the loader's.
  std::size_t words = 0;
  std::size_t loader_words = 0;
  // Where the program starts (field added), and whether that is known: a
  // tape cut short, or out of step, before its last jmp leaves it unsure.
  std::optional<std::uint32_t> start;
  bool start_known = false;
  // The addresses this tape's program loads and the other's does not.
  std::vector<AddressRange> only_here;
  std::vector<ProgramFault> faults;

  bool damaged() const noexcept { return !faults.empty() || !start; }
};

// A frame that differs: its number from 0, and the frame of each tape.
struct FrameDifference {
  std::uint64_t frame = 0;
  unsigned char frame_a = 0;
  unsigned char frame_b = 0;
};

struct TapeComparison {
  ComparisonKind kind = ComparisonKind::kFrames;
  ComparedAs read_as = ComparedAs::kJudged;  // as the options asked
  // The programs, the texts or the frames are equal.
  bool same = false;
  // How each tape was judged (judge_tape()), or kProgram or kText for
  // both where the options said how to read them.
  TapeKind kind_a = TapeKind::kEmpty;
  TapeKind kind_b = TapeKind::kEmpty;

  // kPrograms: every address whose word differs, in ascending order.
  // A damaged tape's words may not be what was punched: the differences
  // are then unsure, and so is a sameness.
  ComparedProgram program_a;
  ComparedProgram program_b;
  unsigned field = 0;
  std::vector<WordDifference> words;

  // kTexts: the unified diff of the texts, from its first "@@" line;
  // empty where they are equal. coarse says that they differ in too many
  // places to find the fewest changes in bounded memory: then one hunk
  // takes out all of A's text between the lines they begin and end with
  // alike, and puts in all of B's.
  std::string text_diff;
  bool coarse = false;

  // kFrames: the first differing frames (frames_kept of them), how many
  // more differ, and the length of each tape. Where one tape is as long as
  // its frames alike with the other, it is the first frames of the other,
  // as cmp says "EOF on A".
  std::vector<FrameDifference> frames;
  std::uint64_t more_frames = 0;
  std::uint64_t frames_in_a = 0;
  std::uint64_t frames_in_b = 0;

  // Whether a difference or a sameness may be wrong because a program
  // tape is damaged.
  bool unsure() const noexcept {
    return kind == ComparisonKind::kPrograms && (program_a.damaged() || program_b.damaged());
  }
};

// Compares two whole tapes. Throws std::invalid_argument for a field of 16
// or more.
TAPEWISE_API TapeComparison compare_tapes(std::string_view a, std::string_view b,
                                          const ComparisonOptions& options = {});

// The comparison as tapewise-compare prints it, a line for each thing
// said ("word: 2345: A 200100 LAC 100, B 200101 LAC 101"), the unified
// diff of two texts under "--- NAME_A" and "+++ NAME_B", and last the
// result line: "result: same", "result: different", followed by ", unsure:
// ..." where a tape is damaged.
TAPEWISE_API std::string describe(const TapeComparison& comparison, std::string_view name_a = "A",
                                  std::string_view name_b = "B");

// The unified diff of two texts, as diff -u makes it after its two lines
// of names: "@@ -1,4 +1,4 @@" hunks with context lines around each
// change, and "\ No newline at end of file" after a last line without one.
// Empty where the texts are equal. Sets coarse as TapeComparison has it.
TAPEWISE_API std::string unified_diff(std::string_view a, std::string_view b,
                                      std::size_t context_lines, bool& coarse);

}  // namespace tapewise

#endif  // TAPEWISE_TAPE_COMPARISON_H
