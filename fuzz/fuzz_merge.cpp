// Reads of one tape merged, on any bytes: two to five reads, either each
// of any bytes or one tape and copies of it damaged where the fuzz data
// says (frames changed, lost, doubled, junk put in, an end torn off).
//
// The merge of n copies of one read is that read, with no place told of.
// Every place takes what some read has there, and the merged tape is the
// reference read with each place's frames of it swapped for those taken
// (a frame inside a leader or trailer stands within its length's place):
// so it is no longer than the longest read and the frames taken at places
// where that read has fewer, and invents nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "tapewise/tape_merge.h"

namespace tapewise::fuzz {
namespace {

constexpr std::size_t kMostReads = 5;
constexpr std::size_t kMostDamage = 16;

enum class Damage : std::uint8_t { kChange, kLose, kDouble, kJunk, kTear, kMaxValue = kTear };

// A copy of the tape with damage at places the data chooses.
std::string damaged(FuzzedDataProvider& data, const std::string& tape) {
  std::string read = tape;
  const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(0, kMostDamage);
  for (std::size_t k = 0; k < count && !read.empty(); ++k) {
    const auto damage = data.ConsumeEnum<Damage>();
    const std::size_t at = data.ConsumeIntegralInRange<std::size_t>(0, read.size() - 1);
    switch (damage) {
      case Damage::kChange:
        read[at] = static_cast<char>(data.ConsumeIntegral<unsigned char>());
        break;
      case Damage::kLose: read.erase(at, 1); break;
      case Damage::kDouble: read.insert(at, 1, read[at]); break;
      case Damage::kJunk: read.insert(at, data.ConsumeRandomLengthString(8)); break;
      case Damage::kTear:
        if (data.ConsumeBool()) {
          read.erase(0, at);
        } else {
          read.resize(at);
        }
        break;
    }
  }
  return read;
}

bool has(const ReadAtPlace& view, const std::string& taken) {
  return view.has != ReadHas::kEnded && view.frames == taken;
}

// What a read has at a place, in frames: none where it has nothing or ended.
std::size_t frames_at(const ReadAtPlace& view) {
  return view.has == ReadHas::kFrames ? view.frames.size() : 0;
}

bool inside(const MergePlace& place) {
  return place.region == MergeRegion::kInLeader || place.region == MergeRegion::kInTrailer;
}

// A place: what each read has, what some read has, taken, at
// its frame of the merged tape, after the places before it. A leader's or
// trailer's length spans the frames with holes inside it, told of next.
void check_place(const MergePlace& place, const MergedTape& merged, std::size_t reads,
                 std::uint64_t& last_frame) {
  FUZZ_CHECK(place.reads.size() == reads);
  FUZZ_CHECK(std::any_of(place.reads.begin(), place.reads.end(),
                         [&](const ReadAtPlace& view) { return has(view, place.taken); }) ||
             (place.taken.empty() && place.agreeing > 0));
  FUZZ_CHECK(place.frame >= last_frame && place.frame + place.taken.size() <= merged.tape.size());
  // A length is taken as blank frames, where frames with holes may stand.
  const bool length = place.region == MergeRegion::kLeader || place.region == MergeRegion::kTrailer;
  FUZZ_CHECK(length ||
             std::string_view(merged.tape).substr(place.frame, place.taken.size()) == place.taken);
  last_frame = place.frame + (length ? 0 : place.taken.size());
  FUZZ_CHECK(!inside(place) || place.taken.size() == 1);
  FUZZ_CHECK(!describe(place).empty());
}

void check_merge(const std::vector<std::string>& reads) {
  const std::vector<std::string_view> views(reads.begin(), reads.end());
  const MergedTape merged = merge_reads(views);
  FUZZ_CHECK(merged.reference < reads.size());
  std::size_t undecided = 0;
  std::size_t gained = 0;
  std::size_t lost = 0;
  std::uint64_t last_frame = 0;
  for (const MergePlace& place : merged.places) {
    check_place(place, merged, reads.size(), last_frame);
    // A frame in a leader or trailer stands inside the length its own
    // place counts.
    if (!inside(place)) {
      gained += place.taken.size();
      lost += frames_at(place.reads[merged.reference]);
    }
    undecided += place.decision == MergeDecision::kUndecided ? 1 : 0;
  }
  FUZZ_CHECK(undecided == merged.undecided);
  FUZZ_CHECK(merged.tape.size() + lost == reads[merged.reference].size() + gained);
  std::size_t longest = 0;
  for (const std::string& read : reads) longest = std::max(longest, read.size());
  FUZZ_CHECK(merged.tape.size() <= longest + gained);
}

void check(FuzzedDataProvider& data) {
  const std::size_t count = data.ConsumeIntegralInRange<std::size_t>(2, kMostReads);
  const bool copies = data.ConsumeBool();
  std::vector<std::string> reads;
  if (copies) {
    const std::string tape = data.ConsumeRandomLengthString(1 << 16);
    reads.push_back(tape);
    while (reads.size() < count) reads.push_back(damaged(data, tape));
    const MergedTape same = merge_reads(std::vector<std::string_view>(count, tape));
    FUZZ_CHECK(same.tape == tape && same.places.empty() && same.decided());
  } else {
    while (reads.size() < count) reads.push_back(data.ConsumeRandomLengthString(1 << 12));
  }
  check_merge(reads);
}

}  // namespace
}  // namespace tapewise::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  tapewise::fuzz::check(data);
  return 0;
}
