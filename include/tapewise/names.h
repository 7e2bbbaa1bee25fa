// tapewise: the names of what the library counts and of the kinds it tells
// apart, written once, so that every binding and report calls them alike.
//
// A count is named by its member: count_fields<Counts>() lists the fields
// of EncoderCounts, DecoderCounts, TextTapeCounts, ListerCounts,
// UnlisterCounts and ProgramCounts, in the order the struct declares them,
// each with its name and a pointer to the member:
//
//   for (const auto& field : tapewise::count_fields<tapewise::DecoderCounts>())
//     std::printf("%s %llu\n", field.name, counts.*field.member);  // "input_frames 85"
//
// A kind (PartKind, FaultKind, TapeKind, Certainty) is named by an id, which stays as
// it is from one version to the next: kind_id(FaultKind::kNotDio) is
// "not_dio". kind_names<Kind>() lists them, each at the index of its
// enumerator's value.
//
// Everything here is constexpr and in the header: nothing of it is
// exported. This header needs C++17 or later.
#ifndef TAPEWISE_NAMES_H
#define TAPEWISE_NAMES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "tapewise/frame_reader.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace tapewise {

template <class Counts>
struct CountField {
  const char* name;
  std::uint64_t Counts::*member;
};

inline constexpr std::array<CountField<EncoderCounts>, 6> kEncoderCountFields = {{
    {"input_bytes", &EncoderCounts::input_bytes},
    {"dropped_bytes", &EncoderCounts::dropped_bytes},
    {"punched_frames", &EncoderCounts::punched_frames},
    {"shift_frames", &EncoderCounts::shift_frames},
    {"blank_frames", &EncoderCounts::blank_frames},
    {"closing_frames", &EncoderCounts::closing_frames},
}};

inline constexpr std::array<CountField<DecoderCounts>, 9> kDecoderCountFields = {{
    {"input_frames", &DecoderCounts::input_frames},
    {"characters", &DecoderCounts::characters},
    {"shift_frames", &DecoderCounts::shift_frames},
    {"carriage_return_frames", &DecoderCounts::carriage_return_frames},
    {"closing_frames", &DecoderCounts::closing_frames},
    {"blank_frames", &DecoderCounts::blank_frames},
    {"bad_parity_frames", &DecoderCounts::bad_parity_frames},
    {"bit6_frames", &DecoderCounts::bit6_frames},
    {"no_character_frames", &DecoderCounts::no_character_frames},
}};

inline constexpr std::array<CountField<TextTapeCounts>, 14> kTextTapeCountFields = {{
    {"input_frames", &TextTapeCounts::input_frames},
    {"leader_frames", &TextTapeCounts::leader_frames},
    {"title_frames", &TextTapeCounts::title_frames},
    {"text_frames", &TextTapeCounts::text_frames},
    {"trailer_frames", &TextTapeCounts::trailer_frames},
    {"after_closing_frames", &TextTapeCounts::after_closing_frames},
    {"characters", &TextTapeCounts::characters},
    {"shift_frames", &TextTapeCounts::shift_frames},
    {"carriage_return_frames", &TextTapeCounts::carriage_return_frames},
    {"closing_frames", &TextTapeCounts::closing_frames},
    {"blank_frames", &TextTapeCounts::blank_frames},
    {"bad_parity_frames", &TextTapeCounts::bad_parity_frames},
    {"bit6_frames", &TextTapeCounts::bit6_frames},
    {"no_character_frames", &TextTapeCounts::no_character_frames},
}};

inline constexpr std::array<CountField<ListerCounts>, 5> kListerCountFields = {{
    {"input_frames", &ListerCounts::input_frames},
    {"words", &ListerCounts::words},
    {"dots", &ListerCounts::dots},
    {"skipped_frames", &ListerCounts::skipped_frames},
    {"partial_word_frames", &ListerCounts::partial_word_frames},
}};

inline constexpr std::array<CountField<UnlisterCounts>, 3> kUnlisterCountFields = {{
    {"input_bytes", &UnlisterCounts::input_bytes},
    {"words", &UnlisterCounts::words},
    {"dots", &UnlisterCounts::dots},
}};

inline constexpr std::array<CountField<ProgramCounts>, 9> kProgramCountFields = {{
    {"input_frames", &ProgramCounts::input_frames},
    {"words", &ProgramCounts::words},
    {"skipped_frames", &ProgramCounts::skipped_frames},
    {"partial_word_frames", &ProgramCounts::partial_word_frames},
    {"loaded_words", &ProgramCounts::loaded_words},
    {"parts", &ProgramCounts::parts},
    {"faults", &ProgramCounts::faults},
    {"missing_frames", &ProgramCounts::missing_frames},
    {"stray_frames", &ProgramCounts::stray_frames},
}};

template <class Kind>
struct KindName {
  Kind kind;
  const char* id;
};

inline constexpr std::array<KindName<PartKind>, 2> kPartKindNames = {{
    {PartKind::kReadIn, "read_in"},
    {PartKind::kBlock, "block"},
}};

inline constexpr std::array<KindName<FaultKind>, 10> kFaultKindNames = {{
    {FaultKind::kBadChecksum, "bad_checksum"},
    {FaultKind::kNotDio, "not_dio"},
    {FaultKind::kEmptyBlock, "empty_block"},
    {FaultKind::kCutShort, "cut_short"},
    {FaultKind::kAfterEnd, "after_end"},
    {FaultKind::kLoadedTwice, "loaded_twice"},
    {FaultKind::kFrameMissing, "frame_missing"},
    {FaultKind::kFrameDoubled, "frame_doubled"},
    {FaultKind::kSpliced, "spliced"},
    {FaultKind::kRealigned, "realigned"},
}};

inline constexpr std::array<KindName<TapeKind>, 8> kTapeKindNames = {{
    {TapeKind::kEmpty, "empty"},
    {TapeKind::kBlank, "blank"},
    {TapeKind::kProgram, "program"},
    {TapeKind::kText, "text"},
    {TapeKind::kOther, "other"},
    {TapeKind::kDamagedProgram, "damaged_program"},
    {TapeKind::kDamagedText, "damaged_text"},
    {TapeKind::kAscii, "ascii"},
}};

inline constexpr std::array<KindName<Certainty>, 4> kCertaintyNames = {{
    {Certainty::kSure, "sure"},
    {Certainty::kLikely, "likely"},
    {Certainty::kGuess, "guess"},
    {Certainty::kCannotTell, "cannot_tell"},
}};

namespace names_check {

// A counts struct is nothing but its counts, so a table that lists as many
// fields as the struct holds, each once, lists them all.
template <class Counts, std::size_t N>
constexpr bool lists_every_count(const std::array<CountField<Counts>, N>& table) {
  if (sizeof(Counts) != N * sizeof(std::uint64_t)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (table[i].member == table[j].member) return false;
    }
  }
  return true;
}

// The kinds count from 0 with no gaps, so a table whose entries are the
// kinds from the first to the last, in order, names each once; a kind
// added after the last must be added here too, and the table's size with it.
template <class Kind, std::size_t N>
constexpr bool lists_every_kind(const std::array<KindName<Kind>, N>& table, Kind last) {
  if (static_cast<std::size_t>(last) + 1 != N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    if (static_cast<std::size_t>(table[i].kind) != i) return false;
  }
  return true;
}

static_assert(lists_every_count(kEncoderCountFields) && lists_every_count(kDecoderCountFields) &&
                  lists_every_count(kTextTapeCountFields) &&
                  lists_every_count(kListerCountFields) &&
                  lists_every_count(kUnlisterCountFields) && lists_every_count(kProgramCountFields),
              "every count is named once");
static_assert(lists_every_kind(kPartKindNames, PartKind::kBlock) &&
                  lists_every_kind(kFaultKindNames, FaultKind::kRealigned) &&
                  lists_every_kind(kTapeKindNames, TapeKind::kAscii) &&
                  lists_every_kind(kCertaintyNames, Certainty::kCannotTell),
              "every kind is named once, at its value");

}  // namespace names_check

// The fields of one of the six counts structs, in the order it declares
// them: a std::array of CountField<Counts>.
template <class Counts>
constexpr const auto& count_fields() noexcept {
  if constexpr (std::is_same_v<Counts, EncoderCounts>) {
    return kEncoderCountFields;
  } else if constexpr (std::is_same_v<Counts, DecoderCounts>) {
    return kDecoderCountFields;
  } else if constexpr (std::is_same_v<Counts, TextTapeCounts>) {
    return kTextTapeCountFields;
  } else if constexpr (std::is_same_v<Counts, ListerCounts>) {
    return kListerCountFields;
  } else if constexpr (std::is_same_v<Counts, UnlisterCounts>) {
    return kUnlisterCountFields;
  } else {
    static_assert(std::is_same_v<Counts, ProgramCounts>, "not a counts struct of the library");
    return kProgramCountFields;
  }
}

// The ids of PartKind, FaultKind, TapeKind or Certainty, each at the index of its
// enumerator's value: a std::array of KindName<Kind>.
template <class Kind>
constexpr const auto& kind_names() noexcept {
  if constexpr (std::is_same_v<Kind, PartKind>) {
    return kPartKindNames;
  } else if constexpr (std::is_same_v<Kind, FaultKind>) {
    return kFaultKindNames;
  } else if constexpr (std::is_same_v<Kind, TapeKind>) {
    return kTapeKindNames;
  } else {
    static_assert(std::is_same_v<Kind, Certainty>, "not a kind of the library");
    return kCertaintyNames;
  }
}

// The kind's id: "read_in", "block"; "bad_checksum", "not_dio",
// "empty_block", "cut_short", "after_end", "loaded_twice", "frame_missing",
// "frame_doubled", "spliced", "realigned"; "empty",
// "blank", "program", "text", "other", "damaged_program", "damaged_text",
// "ascii"; "sure", "likely", "guess", "cannot_tell".
template <class Kind>
constexpr const char* kind_id(Kind kind) noexcept {
  return kind_names<Kind>()[static_cast<std::size_t>(kind)].id;
}

}  // namespace tapewise

#endif  // TAPEWISE_NAMES_H
