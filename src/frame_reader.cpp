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

}  // namespace

const char* text_meaning_id(int meaning) noexcept { return meaning_id(kText, meaning); }
const char* text_meaning_label(int meaning) noexcept { return meaning_label(kText, meaning); }
const char* list_meaning_id(int meaning) noexcept { return meaning_id(kList, meaning); }
const char* list_meaning_label(int meaning) noexcept { return meaning_label(kList, meaning); }

namespace {

// The reading of each frame, into the outputs that are given: with Given
// false each is checked for null, with true all five are there, which
// keeps a check out of the loop that a picture of a long tape runs.
template <bool kAllGiven>
void read_frames(const unsigned char* tape, std::size_t size, Case& state,
                 std::uint64_t& word_frames, unsigned char* text, unsigned char* character,
                 unsigned char* listing, std::uint32_t* word, unsigned char* bits) {
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char frame = tape[i];
    const DecodeStep step = decode_step(state, frame);
    state = step.next;
    if (kAllGiven || text != nullptr) text[i] = static_cast<unsigned char>(text_meaning(step));
    if (kAllGiven || character != nullptr) character[i] = step.character;
    if (kAllGiven || bits != nullptr) bits[i] = static_cast<unsigned char>(word_bits(frame));
    if (kAllGiven || word != nullptr) word[i] = static_cast<std::uint32_t>(word_frames / 3);
    ListMeaning meaning = ListMeaning::kDot;
    switch (list_frame(frame)) {
      case ListFrame::kDot: break;
      case ListFrame::kSkipped: meaning = ListMeaning::kSkipped; break;
      case ListFrame::kBinary:
        meaning = static_cast<ListMeaning>(static_cast<unsigned>(ListMeaning::kWordFirst) +
                                           word_frames % 3);
        ++word_frames;
        break;
    }
    if (kAllGiven || listing != nullptr) listing[i] = static_cast<unsigned char>(meaning);
  }
}

}  // namespace

void FrameReader::read(const unsigned char* tape, std::size_t size, unsigned char* text,
                       unsigned char* character, unsigned char* listing, std::uint32_t* word,
                       unsigned char* bits) {
  Case state = upper_ ? Case::kUpper : Case::kLower;
  if (text != nullptr && character != nullptr && listing != nullptr && word != nullptr &&
      bits != nullptr) {
    read_frames<true>(tape, size, state, word_frames_, text, character, listing, word, bits);
  } else {
    read_frames<false>(tape, size, state, word_frames_, text, character, listing, word, bits);
  }
  upper_ = state == Case::kUpper;
}

void FrameReader::skip(const unsigned char* tape, std::size_t size) {
  // The case after the frames is the last shift's among them, if any.
  for (std::size_t i = size; i > 0; --i) {
    if (tape[i - 1] == kUpperShift || tape[i - 1] == kLowerShift) {
      upper_ = tape[i - 1] == kUpperShift;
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
  word_frames_ += frames;
}

}  // namespace tapewise
