// Feeding converters, for the tests and the fuzzers alike: input cut into
// pieces at given places, converters run into memory, and a Sink that gives
// up after a cap, as a full disk or a reader that went away would.
#ifndef TAPEWISE_TESTS_SUPPORT_FEEDING_H
#define TAPEWISE_TESTS_SUPPORT_FEEDING_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "converter.h"
#include "jobs.h"
#include "kernel/kernels.h"
#include "tapewise/names.h"
#include "tapewise/tapewise.h"

namespace tapewise::test_support {

inline std::span<const unsigned char> as_bytes(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Every place inside an input of the given size: one-byte pieces.
inline std::vector<std::size_t> every_position(std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < size; ++i) cuts.push_back(i);
  return cuts;
}

// What feeding a converter came to: whether every call succeeded, and
// whether one succeeded after another had failed, which must never happen.
struct Fed {
  bool ok = true;
  bool recovered = false;
};

// Feeds the input in pieces ending at the cuts (sorted; repeats and the ends
// allowed, as an empty piece must change nothing either), then closes.
template <class Converter>
Fed feed(Converter& converter, std::string_view input, const std::vector<std::size_t>& cuts) {
  Fed fed;
  const auto step = [&fed](bool result) {
    fed.recovered = fed.recovered || (!fed.ok && result);
    fed.ok = result;
  };
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    step(converter.write(as_bytes(input.substr(start, cut - start))));
    start = cut;
  }
  step(converter.write(as_bytes(input.substr(start))));
  step(converter.close());
  return fed;
}

// Whether two sets of counts are the same, field by field.
template <class Counts>
bool same_counts(const Counts& a, const Counts& b) {
  const auto fields = count_fields<Counts>();
  return std::all_of(fields.begin(), fields.end(),
                     [&](const auto& field) { return a.*field.member == b.*field.member; });
}

// The counts with their names: "{input_bytes 4, words 1, dots 0}".
template <class Counts>
std::string counts_text(const Counts& counts) {
  std::string text = "{";
  for (const auto& field : count_fields<Counts>()) {
    if (text.size() > 1) text += ", ";
    text += std::string(field.name) + " " + std::to_string(counts.*field.member);
  }
  return text + "}";
}

// What a fresh converter for the job writes for the input cut at the cuts.
template <class Job>
std::string convert(const Job& job, std::string_view input,
                    const std::vector<std::size_t>& cuts = {}) {
  StringSink sink;
  Converter<Job> converter(sink, job);
  feed(converter, input, cuts);
  return std::move(sink.text);
}

// The words and dots of a listing, in order, without the spaces and line
// ends between them. Each dot counts alone: a dot that stood between the
// frames of a word ends its line of dots where the word, read back, no
// longer does.
inline std::vector<std::string> listed_items(std::string_view listing) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while ((at = listing.find_first_not_of(" \n", at)) != std::string_view::npos) {
    const std::size_t end =
        listing[at] == '.' ? at + 1 : std::min(listing.find_first_of(" \n", at), listing.size());
    found.emplace_back(listing.substr(at, end - at));
    at = end;
  }
  return found;
}

// Takes whole pieces until one would pass the cap, then fails for good. It
// counts the calls it gets after failing, which should be none.
class CappedSink final : public Sink {
 public:
  explicit CappedSink(std::size_t cap) : cap_(cap) {}
  bool put(const unsigned char* bytes, std::size_t size) override {
    if (failed_) {
      ++calls_after_failure_;
      return false;
    }
    if (text_.size() + size > cap_) {
      failed_ = true;
      return false;
    }
    text_.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }
  const std::string& text() const { return text_; }
  bool failed() const { return failed_; }
  int calls_after_failure() const { return calls_after_failure_; }

 private:
  std::size_t cap_;
  std::string text_;
  bool failed_ = false;
  int calls_after_failure_ = 0;
};

}  // namespace tapewise::test_support

#endif  // TAPEWISE_TESTS_SUPPORT_FEEDING_H
