// Each frame's meaning, from the decoder's step for a frame and the
// listing's rule for one: the same rules the converters run, a frame at a
// time.
#include "tapewise/frame_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "listing/lister.h"
#include "meaning_names.h"
#include "text_tape/decoder.h"

namespace tapewise {
namespace {

// In the order of TextMeaning and ListMeaning: a page tests the ids, so they
// stay as they are; the labels are what it shows.
constexpr std::array<MeaningName, kTextMeanings> kText = {{
    {"character", "character"},
    {"line_end", "line end"},
    {"closing", "closing frame"},
    {"shift_up", "shift to upper case"},
    {"shift_down", "shift to lower case"},
    {"blank", "blank, dropped"},
    {"bad_parity", "bad parity, dropped"},
    {"bit6", "bit 6 punched, dropped"},
    {"no_character", "no character, dropped"},
    {"leader", "leader, blank tape before the text"},
    {"leader_title", "title in the leader, punched as a picture"},
    {"trailer", "trailer, blank tape after the closing frame"},
    {"after_closing", "after the closing frame"},
}};
constexpr std::array<MeaningName, kListMeanings> kList = {{
    {"dot", "dot"},
    {"word_first", "word, first frame (top six bits)"},
    {"word_second", "word, second frame"},
    {"word_third", "word, third frame"},
    {"skipped", "skipped"},
}};

constexpr TextMeaning text_meaning(const DecodeStep& step) {
  switch (step.kind) {
    case FrameKind::kCharacter: return TextMeaning::kCharacter;
    case FrameKind::kLineEnd: return TextMeaning::kLineEnd;
    case FrameKind::kClosing: return TextMeaning::kClosing;
    case FrameKind::kShift:
      return step.next == Case::kUpper ? TextMeaning::kShiftUp : TextMeaning::kShiftDown;
    case FrameKind::kBlank: return TextMeaning::kBlank;
    case FrameKind::kBadParity: return TextMeaning::kBadParity;
    case FrameKind::kBit6: return TextMeaning::kBit6;
    case FrameKind::kNoCharacter: return TextMeaning::kNoCharacter;
  }
  return TextMeaning::kNoCharacter;
}

// The frames the decoder drops whatever the case, blank tape aside: what a
// picture punched in holes mostly is, and text hardly ever.
constexpr std::array<bool, 256> kDropped = [] {
  std::array<bool, 256> dropped{};
  for (unsigned frame = 1; frame < 256; ++frame) {
    const FrameKind kind = decode_step(Case::kLower, static_cast<unsigned char>(frame)).kind;
    dropped[frame] = kind == FrameKind::kBadParity || kind == FrameKind::kBit6 ||
                     kind == FrameKind::kNoCharacter;
  }
  return dropped;
}();
static_assert(!kDropped[0x31] && !kDropped[0x80] && !kDropped[0xBF] && kDropped[0xFF] &&
                  kDropped[0x81] && kDropped[0x7F] && kDropped[0x8A],
              "a, space and carriage return are text; 8 holes, 2, bit 6 and code 012 are not");

// Channels 8 and 7 together: a drawing in holes has them (a letter's
// column of seven or eight holes), a program's words never do, though
// their frames too are mostly of bad parity to the decoder.
constexpr unsigned char kBits76 = 0xC0;

}  // namespace

TextTitle text_title(const unsigned char* tape, std::size_t size) noexcept {
  const std::size_t reach = size < kTitleReach ? size : static_cast<std::size_t>(kTitleReach);
  std::size_t i = 0;
  while (i < reach && tape[i] == 0) ++i;
  const std::size_t first = i;
  std::size_t end = first;   // past the last picture's last hole so far
  std::size_t last = first;  // the stretch's last frame with holes
  std::size_t holed = 0;     // the stretch's frames with holes
  std::size_t dropped = 0;   // those the decoder drops
  std::size_t blanks = 0;    // blank frames since the last with holes
  bool skipped = false;      // a frame with bits 7 and 6, which no word has
  for (; i < reach; ++i) {
    if (tape[i] == 0) {
      ++blanks;
      continue;
    }
    if (blanks >= kTitleGapFrames) {
      // A stretch has ended in a long enough blank run: a picture goes on
      // the title, anything else is the text.
      if (2 * dropped <= holed || !skipped) break;
      end = last + 1;
      holed = 0;
      dropped = 0;
      skipped = false;
    }
    blanks = 0;
    ++holed;
    dropped += kDropped[tape[i]] ? 1 : 0;
    skipped = skipped || (tape[i] & kBits76) == kBits76;
    last = i;
  }
  if (end == first) return {};
  return {first, end};
}

const char* text_meaning_id(int meaning) noexcept { return meaning_id(kText, meaning); }
const char* text_meaning_label(int meaning) noexcept { return meaning_label(kText, meaning); }
const char* list_meaning_id(int meaning) noexcept { return meaning_id(kList, meaning); }
const char* list_meaning_label(int meaning) noexcept { return meaning_label(kList, meaning); }

namespace {

// What a frame is to the listing; a word's frame counts in word_frames.
ListMeaning list_meaning(unsigned char frame, std::uint64_t& word_frames) {
  switch (list_frame(frame)) {
    case ListFrame::kDot: return ListMeaning::kDot;
    case ListFrame::kSkipped: return ListMeaning::kSkipped;
    case ListFrame::kBinary: break;
  }
  return static_cast<ListMeaning>(static_cast<unsigned>(ListMeaning::kWordFirst) +
                                  word_frames++ % 3);
}

// In the stretch the reader is in: the leader's frames (a title's among
// them) read as nothing and leave the case alone; the text's are the
// decoder's, up to its closing frame; after it, blank tape is trailer and
// the rest is read on as the decoder reads it. (Place is the reader's,
// whose name is its own.)
template <class Place>
TextMeaning text_frame(Place& place, unsigned char frame, unsigned char& character) {
  using Stretch = typename Place::Stretch;
  character = 0;
  if (place.stretch == Stretch::kLeader) {
    if (place.frames >= place.title.first && place.frames < place.title.end) {
      return TextMeaning::kLeaderTitle;
    }
    if (frame == 0) return TextMeaning::kLeader;
  }
  const DecodeStep step = decode_step(place.upper ? Case::kUpper : Case::kLower, frame);
  place.upper = step.next == Case::kUpper;
  character = step.character;
  if (place.stretch == Stretch::kAfterClosing) {
    return frame == 0 ? TextMeaning::kTrailer : TextMeaning::kAfterClosing;
  }
  place.stretch = step.kind == FrameKind::kClosing ? Stretch::kAfterClosing : Stretch::kText;
  return text_meaning(step);
}

// Each output is checked for null unless kAllGiven says all five are
// there, which keeps a check out of the loop that a picture of a long tape
// runs.
template <bool kAllGiven, class Place>
void read_frames(Place& place, const unsigned char* tape, std::size_t size, unsigned char* text,
                 unsigned char* character, unsigned char* listing, std::uint32_t* word,
                 unsigned char* bits) {
  for (std::size_t i = 0; i < size; ++i, ++place.frames) {
    const unsigned char frame = tape[i];
    if (kAllGiven || bits != nullptr) bits[i] = static_cast<unsigned char>(word_bits(frame));
    if (kAllGiven || word != nullptr) word[i] = static_cast<std::uint32_t>(place.word_frames / 3);
    const ListMeaning listed = list_meaning(frame, place.word_frames);
    if (kAllGiven || listing != nullptr) listing[i] = static_cast<unsigned char>(listed);
    unsigned char gives = 0;
    const TextMeaning meaning = text_frame(place, frame, gives);
    if (kAllGiven || text != nullptr) text[i] = static_cast<unsigned char>(meaning);
    if (kAllGiven || character != nullptr) character[i] = gives;
  }
}

}  // namespace

void FrameReader::read(const unsigned char* tape, std::size_t size, unsigned char* text,
                       unsigned char* character, unsigned char* listing, std::uint32_t* word,
                       unsigned char* bits) {
  if (text != nullptr && character != nullptr && listing != nullptr && word != nullptr &&
      bits != nullptr) {
    read_frames<true>(place_, tape, size, text, character, listing, word, bits);
  } else {
    read_frames<false>(place_, tape, size, text, character, listing, word, bits);
  }
}

void FrameReader::skip(const unsigned char* tape, std::size_t size) {
  // The leader's frames, which leave the case alone, one at a time: a
  // leader is short.
  std::size_t text_at = 0;
  for (; text_at < size && place_.stretch == Place::Stretch::kLeader; ++text_at) {
    const std::uint64_t at = place_.frames + text_at;
    if ((at < place_.title.first || at >= place_.title.end) && tape[text_at] != 0) {
      place_.stretch = Place::Stretch::kText;
      break;
    }
  }
  if (place_.stretch == Place::Stretch::kText &&
      std::memchr(tape + text_at, kClosingFrame, size - text_at) != nullptr) {
    place_.stretch = Place::Stretch::kAfterClosing;
  }
  place_.frames += size;
  // The case after the frames is the last shift's among the text's, if any.
  for (std::size_t i = size; i > text_at; --i) {
    if (tape[i - 1] == kUpperShift || tape[i - 1] == kLowerShift) {
      place_.upper = tape[i - 1] == kUpperShift;
      break;
    }
  }
  // A word's frames have bit 7 and not bit 6: eight frames at a time, bit 6
  // moved under bit 7 to clear it there, and each frame's 1 added in its
  // own byte, which takes 255 before it is summed (without a popcount
  // instruction, which not every processor that runs the library has).
  constexpr std::uint64_t kBit7 = 0x8080808080808080U;
  constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFU;
  std::uint64_t frames = 0;
  std::size_t i = 0;
  while (i + 8 <= size) {
    std::uint64_t lanes = 0;
    for (int n = 0; n < 255 && i + 8 <= size; ++n, i += 8) {
      std::uint64_t eight = 0;
      std::memcpy(&eight, tape + i, 8);
      lanes += (eight & ~(eight << 1) & kBit7) >> 7;
    }
    const std::uint64_t pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);
    frames += (pairs * 0x0001000100010001U) >> 48;
  }
  for (; i < size; ++i) frames += list_frame(tape[i]) == ListFrame::kBinary ? 1 : 0;
  place_.word_frames += frames;
}

}  // namespace tapewise
