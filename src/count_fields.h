// Each counts struct's fields, by name and member, written once: tapewise.js
// names its counts from here, and the tests compare and print counts with
// it. The names are the members' own.
//
//   for (const auto& field : count_fields<DecoderCounts>())
//     std::printf("%s %llu\n", field.name, counts.*field.member);  // "input_frames 85"
#ifndef TAPEWISE_COUNT_FIELDS_H
#define TAPEWISE_COUNT_FIELDS_H

#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "tapewise/tapewise.h"

namespace tapewise {

template <class Counts>
struct CountField {
  const char* name;
  std::uint64_t Counts::*member;
};

namespace count_tables {

using E = EncoderCounts;
inline constexpr std::array<CountField<E>, 6> kEncoder = {{
    {"input_bytes", &E::input_bytes},
    {"dropped_bytes", &E::dropped_bytes},
    {"punched_frames", &E::punched_frames},
    {"shift_frames", &E::shift_frames},
    {"blank_frames", &E::blank_frames},
    {"closing_frames", &E::closing_frames},
}};

using D = DecoderCounts;
inline constexpr std::array<CountField<D>, 9> kDecoder = {{
    {"input_frames", &D::input_frames},
    {"characters", &D::characters},
    {"shift_frames", &D::shift_frames},
    {"carriage_return_frames", &D::carriage_return_frames},
    {"closing_frames", &D::closing_frames},
    {"blank_frames", &D::blank_frames},
    {"bad_parity_frames", &D::bad_parity_frames},
    {"bit6_frames", &D::bit6_frames},
    {"no_character_frames", &D::no_character_frames},
}};

using L = ListerCounts;
inline constexpr std::array<CountField<L>, 5> kLister = {{
    {"input_frames", &L::input_frames},
    {"words", &L::words},
    {"dots", &L::dots},
    {"skipped_frames", &L::skipped_frames},
    {"partial_word_frames", &L::partial_word_frames},
}};

using U = UnlisterCounts;
inline constexpr std::array<CountField<U>, 3> kUnlister = {{
    {"input_bytes", &U::input_bytes},
    {"words", &U::words},
    {"dots", &U::dots},
}};

// A struct is nothing but its counts, so a table that lists as many fields
// as the struct holds, each once, lists them all.
template <class Counts, std::size_t N>
constexpr bool lists_all(const std::array<CountField<Counts>, N>& table) {
  if (sizeof(Counts) != N * sizeof(std::uint64_t)) return false;
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (table[i].member == table[j].member) return false;
    }
  }
  return true;
}
static_assert(lists_all(kEncoder) && lists_all(kDecoder) && lists_all(kLister) &&
              lists_all(kUnlister));

}  // namespace count_tables

// The fields of EncoderCounts, DecoderCounts, ListerCounts or
// UnlisterCounts, in the order the struct declares them.
template <class Counts>
constexpr std::span<const CountField<Counts>> count_fields() {
  if constexpr (std::is_same_v<Counts, EncoderCounts>) return count_tables::kEncoder;
  if constexpr (std::is_same_v<Counts, DecoderCounts>) return count_tables::kDecoder;
  if constexpr (std::is_same_v<Counts, ListerCounts>) return count_tables::kLister;
  if constexpr (std::is_same_v<Counts, UnlisterCounts>) return count_tables::kUnlister;
}

}  // namespace tapewise

#endif  // TAPEWISE_COUNT_FIELDS_H
