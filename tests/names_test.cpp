// The names of the counts and kinds, as every binding and report gives
// them: each count's name read against the member it names, and each
// kind's id, written out here as they must stay.
#include "tapewise/names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {
namespace {

using Named = std::vector<std::pair<std::string, std::uint64_t>>;

// Each field's name and what it reads from counts.
template <class Counts>
Named named(const Counts& counts) {
  // Pairs keep the order of count_fields, and vectors compare item by item, so a test that uses
  // this fails on a missing, extra or reordered name as well as on a wrong number.
  Named got;
  // field.member is a pointer to a member, so the read goes through the same link the table holds.
  // Were "dropped_bytes" tied to the third member of EncoderCounts, the pair would come out as
  // {"dropped_bytes", 3} where 2 is expected.
  for (const auto& field : count_fields<Counts>())
    got.emplace_back(field.name, counts.*field.member);
  return got;
}

// Each struct filled in the order it declares its members, 1 up, so that a
// name tied to the wrong member reads the wrong number.
TEST(CountNames, EachNamesItsOwnMember) {
  // The numbers must differ within a struct, or two swapped members would read alike. The
  // parentheses around Named{...} keep the macro from splitting its arguments at the commas inside
  // the braces.
  EXPECT_EQ(named(EncoderCounts{1, 2, 3, 4, 5, 6}), (Named{{"input_bytes", 1},
                                                           {"dropped_bytes", 2},
                                                           {"punched_frames", 3},
                                                           {"shift_frames", 4},
                                                           {"blank_frames", 5},
                                                           {"closing_frames", 6}}));
  // Names recur between structs at other positions: shift_frames is third here and fourth in
  // EncoderCounts, so each struct needs a check of its own.
  EXPECT_EQ(named(DecoderCounts{1, 2, 3, 4, 5, 6, 7, 8, 9}), (Named{{"input_frames", 1},
                                                                    {"characters", 2},
                                                                    {"shift_frames", 3},
                                                                    {"carriage_return_frames", 4},
                                                                    {"closing_frames", 5},
                                                                    {"blank_frames", 6},
                                                                    {"bad_parity_frames", 7},
                                                                    {"bit6_frames", 8},
                                                                    {"no_character_frames", 9}}));
  EXPECT_EQ(named(ListerCounts{1, 2, 3, 4, 5}), (Named{{"input_frames", 1},
                                                       {"words", 2},
                                                       {"dots", 3},
                                                       {"skipped_frames", 4},
                                                       {"partial_word_frames", 5}}));
  EXPECT_EQ(named(UnlisterCounts{1, 2, 3}), (Named{{"input_bytes", 1}, {"words", 2}, {"dots", 3}}));
  // A named field added to this struct makes the left side one pair longer, and the comparison
  // fails until its row is written here too.
  EXPECT_EQ(named(ProgramCounts{1, 2, 3, 4, 5, 6, 7, 8, 9}), (Named{{"input_frames", 1},
                                                                    {"words", 2},
                                                                    {"skipped_frames", 3},
                                                                    {"partial_word_frames", 4},
                                                                    {"loaded_words", 5},
                                                                    {"parts", 6},
                                                                    {"faults", 7},
                                                                    {"missing_frames", 8},
                                                                    {"stray_frames", 9}}));
}

// Each kind's id, at the index of its value, as tapewise.js numbers kinds.
template <class Kind>
std::vector<std::pair<Kind, std::string>> ids() {
  std::vector<std::pair<Kind, std::string>> got;
  // Counts table entries from 0, so it is both the position and the value the next kind must have.
  std::size_t index = 0;
  for (const auto& name : kind_names<Kind>()) {
    // Holds the table to values that run 0, 1, 2 with no gap, repeat or swap: an entry of value 3
    // at position 2 fails here. EXPECT rather than ASSERT, since a fatal check can't be used in a
    // function that returns a value; the walk goes on after a failure.
    EXPECT_EQ(static_cast<std::size_t>(name.kind), index++) << name.id;
    // Looks the id up again from the kind alone, so the lookup and the table can't disagree. The
    // characters are compared, not the pointers.
    EXPECT_STREQ(kind_id(name.kind), name.id);
    got.emplace_back(name.kind, name.id);
  }
  // A table short of its last kind would still pass every check in the loop; the caller's
  // comparison with the full list catches that.
  return got;
}

TEST(KindNames, EachKindHasItsId) {
  // The checks inside ids run first, then the whole list is compared, so kBlock must be 1 as well
  // as be called "block".
  EXPECT_EQ(ids<PartKind>(), (std::vector<std::pair<PartKind, std::string>>{
                                 {PartKind::kReadIn, "read_in"}, {PartKind::kBlock, "block"}}));
  EXPECT_EQ(ids<FaultKind>(), (std::vector<std::pair<FaultKind, std::string>>{
                                  {FaultKind::kBadChecksum, "bad_checksum"},
                                  {FaultKind::kNotDio, "not_dio"},
                                  {FaultKind::kEmptyBlock, "empty_block"},
                                  {FaultKind::kCutShort, "cut_short"},
                                  {FaultKind::kAfterEnd, "after_end"},
                                  {FaultKind::kLoadedTwice, "loaded_twice"},
                                  {FaultKind::kFrameMissing, "frame_missing"},
                                  {FaultKind::kFrameDoubled, "frame_doubled"},
                                  {FaultKind::kSpliced, "spliced"},
                                  {FaultKind::kRealigned, "realigned"}}));
  // Order matters as much as spelling: the damaged kinds are 5 and 6, after kOther at 4. A kind
  // put in before them would shift the later numbers and fail here.
  EXPECT_EQ(ids<TapeKind>(), (std::vector<std::pair<TapeKind, std::string>>{
                                 {TapeKind::kEmpty, "empty"},
                                 {TapeKind::kBlank, "blank"},
                                 {TapeKind::kProgram, "program"},
                                 {TapeKind::kText, "text"},
                                 {TapeKind::kOther, "other"},
                                 {TapeKind::kDamagedProgram, "damaged_program"},
                                 {TapeKind::kDamagedText, "damaged_text"},
                                 {TapeKind::kAscii, "ascii"}}));
  EXPECT_EQ(ids<Certainty>(), (std::vector<std::pair<Certainty, std::string>>{
                                  {Certainty::kSure, "sure"},
                                  {Certainty::kLikely, "likely"},
                                  {Certainty::kGuess, "guess"},
                                  {Certainty::kCannotTell, "cannot_tell"}}));
}

}  // namespace
}  // namespace tapewise
