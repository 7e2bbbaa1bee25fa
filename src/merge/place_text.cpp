// A place where reads disagree, in one line: which reads have what, what
// was taken and why, so that a report can be read and grepped alike.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tapewise/tape_merge.h"

namespace tapewise {
namespace {

constexpr std::size_t kFramesShown = 4;

// The parts one after another, appended (g++ 12 at -O3 warns falsely of
// overlap where a literal is put in front of a string with +).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// In decimal, by hand: the standard library's conversion would bring its
// table of digits into the shared library's exports.
std::string number(std::size_t n) {
  std::array<char, 20> digits{};
  std::size_t size = 0;
  do {
    digits.at(size++) = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  std::string text;
  while (size > 0) text += digits.at(--size);
  return text;
}

void hex(std::string& text, unsigned char frame) {
  constexpr char kDigits[] = "0123456789abcdef";
  text += "0x";
  text += kDigits[frame >> 4];
  text += kDigits[frame & 15];
}

bool blanks(MergeRegion region) {
  return region == MergeRegion::kLeader || region == MergeRegion::kTrailer;
}

// "0x9a", "0x9a 0x9b", "120 blank frames", "nothing", "9 frames 0x9a 0x9b
// 0x9c 0x9d ...".
std::string frames_text(MergeRegion region, ReadHas has, const std::string& frames) {
  if (blanks(region)) {
    return joined({number(frames.size()), frames.size() == 1 ? " blank frame" : " blank frames"});
  }
  if (has == ReadHas::kNothing || frames.empty()) return "nothing";
  std::string text;
  if (frames.size() > kFramesShown) text = joined({number(frames.size()), " frames "});
  for (std::size_t k = 0; k < frames.size() && k < kFramesShown; ++k) {
    if (k > 0) text += ' ';
    hex(text, static_cast<unsigned char>(frames[k]));
  }
  if (frames.size() > kFramesShown) text += " ...";
  return text;
}

std::string where(const MergePlace& place) {
  switch (place.region) {
    case MergeRegion::kLeader: return "leader";
    case MergeRegion::kTrailer: return "trailer";
    default: break;
  }
  std::string text = joined({"frame ", number(place.frame)});
  if (place.taken.size() > 1) {
    text =
        joined({"frames ", number(place.frame), "-", number(place.frame + place.taken.size() - 1)});
  }
  if (place.region == MergeRegion::kBeforeLeader) text += " before the leader";
  if (place.region == MergeRegion::kAfterTrailer) text += " after the trailer";
  if (place.region == MergeRegion::kInLeader) text += " in the leader";
  if (place.region == MergeRegion::kInTrailer) text += " in the trailer";
  return text;
}

// "reads 1,3 have 0x9a, read 2 has 0x9b", each choice once, in the order
// of its first read.
std::string reads_text(const MergePlace& place) {
  std::string text;
  std::vector<bool> told(place.reads.size(), false);
  for (std::size_t r = 0; r < place.reads.size(); ++r) {
    if (told[r]) continue;
    std::string numbers;
    std::size_t count = 0;
    for (std::size_t q = r; q < place.reads.size(); ++q) {
      if (told[q] || !(place.reads[q] == place.reads[r])) continue;
      told[q] = true;
      numbers += joined({count++ > 0 ? "," : "", number(q + 1)});
    }
    if (!text.empty()) text += ", ";
    text += joined({count > 1 ? "reads " : "read ", numbers});
    const ReadAtPlace& view = place.reads[r];
    if (view.has == ReadHas::kEnded) {
      text += count > 1 ? " have ended" : " has ended";
    } else {
      text += joined(
          {count > 1 ? " have " : " has ", frames_text(place.region, view.has, view.frames)});
    }
  }
  return text;
}

std::size_t first_having_taken(const MergePlace& place) {
  for (std::size_t r = 0; r < place.reads.size(); ++r) {
    const ReadAtPlace& view = place.reads[r];
    if (view.has != ReadHas::kEnded && view.frames == place.taken) return r;
  }
  return 0;
}

std::string why(const MergePlace& place) {
  switch (place.decision) {
    case MergeDecision::kMajority:
      return joined({number(place.agreeing), " of ", number(place.voting)});
    case MergeDecision::kChecksum: {
      const std::string program =
          place.program > 0 ? joined({"program ", number(place.program + 1), "'s "}) : "";
      return joined({"the checksum of ", program, "block ", number(place.block), " chose read ",
                     number(place.chosen_read + 1), "'s"});
    }
    case MergeDecision::kOnlyOneRead:
      return joined(
          {"only read ", number(first_having_taken(place) + 1), " reaches here: a torn end"});
    case MergeDecision::kLongest: return "the longest";
    case MergeDecision::kUndecided:
      return joined({"undecided: read ", number(first_having_taken(place) + 1), "'s"});
  }
  return {};
}

}  // namespace

std::string describe(const MergePlace& place) {
  const ReadHas taken = place.taken.empty() ? ReadHas::kNothing : ReadHas::kFrames;
  std::string text = joined({where(place), ": ", reads_text(place), ": took "});
  text += blanks(place.region) ? number(place.taken.size())
                               : frames_text(place.region, taken, place.taken);
  return joined({text, " (", why(place), ")"});
}

}  // namespace tapewise
