// A frame meaning's two names, its id, which a caller may test and which
// stays as it is, and its label, which a caller may show and which may be
// reworded; and the lookup by number that the public *_id and *_label
// functions share, nullptr past the last, for a caller that asks until it
// gets none.
#ifndef TAPEWISE_MEANING_NAMES_H
#define TAPEWISE_MEANING_NAMES_H

#include <array>
#include <cstddef>

namespace tapewise {

struct MeaningName {
  const char* id;
  const char* label;
};

template <std::size_t N>
constexpr const MeaningName* meaning_at(const std::array<MeaningName, N>& names, int i) noexcept {
  return i >= 0 && static_cast<std::size_t>(i) < N ? &names[static_cast<std::size_t>(i)] : nullptr;
}

template <std::size_t N>
constexpr const char* meaning_id(const std::array<MeaningName, N>& names, int i) noexcept {
  const MeaningName* name = meaning_at(names, i);
  return name != nullptr ? name->id : nullptr;
}

template <std::size_t N>
constexpr const char* meaning_label(const std::array<MeaningName, N>& names, int i) noexcept {
  const MeaningName* name = meaning_at(names, i);
  return name != nullptr ? name->label : nullptr;
}

}  // namespace tapewise

#endif  // TAPEWISE_MEANING_NAMES_H
