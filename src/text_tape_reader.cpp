// A text tape read as its ends and its text: the title judged on the
// tape's first frames, held until they are in, then every frame's meaning
// from a FrameReader, counted, and the first of each kind of trouble kept
// by its place.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tapewise/frame_reader.h"

namespace tapewise {

namespace {

// The meanings whose first frames are kept, in the order of the lists.
constexpr std::array<TextMeaning, 4> kKept = {TextMeaning::kBadParity, TextMeaning::kBit6,
                                              TextMeaning::kNoCharacter,
                                              TextMeaning::kAfterClosing};

// Each meaning's list of kept frames, or kKept.size() for none.
constexpr std::array<std::size_t, kTextMeanings> kKeptAt = [] {
  std::array<std::size_t, kTextMeanings> at{};
  at.fill(kKept.size());
  for (std::size_t i = 0; i < kKept.size(); ++i) at[static_cast<std::size_t>(kKept[i])] = i;
  return at;
}();

constexpr std::size_t meaning_index(TextMeaning meaning) {
  return static_cast<std::size_t>(meaning);
}

}  // namespace

class TextTapeReader::State {
 public:
  State() {
    for (std::vector<std::uint64_t>& frames : kept_) frames.reserve(kFramesKept);
  }

  void write(const unsigned char* frames, std::size_t size) {
    if (closed_) return;
    if (!title_known_) {
      const std::size_t taken = std::min(size, head_.size() - held_);
      std::copy_n(frames, taken, head_.begin() + static_cast<std::ptrdiff_t>(held_));
      held_ += taken;
      frames += taken;
      size -= taken;
      if (held_ < head_.size()) return;
      judge_title();
    }
    read(frames, size);
  }

  void close() {
    if (closed_) return;
    if (!title_known_) judge_title();
    closed_ = true;
  }

  TextTapeCounts counts() const {
    const auto of = [this](TextMeaning meaning) { return by_meaning_[meaning_index(meaning)]; };
    TextTapeCounts counts;
    counts.input_frames = frames_;
    counts.title_frames = of(TextMeaning::kLeaderTitle);
    counts.leader_frames = of(TextMeaning::kLeader) + counts.title_frames;
    counts.trailer_frames = of(TextMeaning::kTrailer);
    counts.after_closing_frames = of(TextMeaning::kAfterClosing);
    counts.carriage_return_frames = of(TextMeaning::kLineEnd);
    counts.closing_frames = of(TextMeaning::kClosing);
    counts.characters =
        of(TextMeaning::kCharacter) + counts.carriage_return_frames + counts.closing_frames;
    counts.shift_frames = of(TextMeaning::kShiftUp) + of(TextMeaning::kShiftDown);
    counts.blank_frames = of(TextMeaning::kBlank);
    counts.bad_parity_frames = of(TextMeaning::kBadParity);
    counts.bit6_frames = of(TextMeaning::kBit6);
    counts.no_character_frames = of(TextMeaning::kNoCharacter);
    counts.text_frames = counts.characters + counts.shift_frames + counts.blank_frames +
                         counts.bad_parity_frames + counts.bit6_frames + counts.no_character_frames;
    return counts;
  }

  TextTitle title() const { return title_; }
  std::uint64_t closing_frame() const { return closing_frame_; }
  bool has_closing_frame() const { return by_meaning_[meaning_index(TextMeaning::kClosing)] != 0; }

  std::vector<std::uint64_t> first_frames(TextMeaning meaning) const {
    const auto i = static_cast<std::size_t>(meaning);
    if (i >= kKeptAt.size() || kKeptAt[i] == kKept.size()) return {};
    return kept_[kKeptAt[i]];
  }

 private:
  void judge_title() {
    title_ = text_title(head_.data(), held_);
    title_known_ = true;
    reader_ = FrameReader(title_);
    read(head_.data(), held_);
  }

  void read(const unsigned char* frames, std::size_t size) {
    while (size > 0) {
      const std::size_t n = std::min(size, meanings_.size());
      reader_.read(frames, n, meanings_.data(), nullptr, nullptr, nullptr, nullptr);
      for (std::size_t i = 0; i < n; ++i) note(meanings_[i], frames_ + i);
      frames_ += n;
      frames += n;
      size -= n;
    }
  }

  void note(unsigned char meaning, std::uint64_t frame) {
    ++by_meaning_[meaning];
    if (meaning == static_cast<unsigned char>(TextMeaning::kClosing)) closing_frame_ = frame;
    const std::size_t list = kKeptAt[meaning];
    if (list < kKept.size() && kept_[list].size() < kFramesKept) kept_[list].push_back(frame);
  }

  std::array<unsigned char, kTitleReach> head_{};  // the first frames, until the title is known
  std::size_t held_ = 0;
  bool title_known_ = false;
  bool closed_ = false;
  TextTitle title_;
  FrameReader reader_;
  std::array<unsigned char, 4096> meanings_{};
  std::array<std::uint64_t, kTextMeanings> by_meaning_{};
  std::array<std::vector<std::uint64_t>, kKept.size()> kept_;
  std::uint64_t frames_ = 0;
  std::uint64_t closing_frame_ = 0;
};

TextTapeReader::TextTapeReader() : state_(std::make_unique<State>()) {}
TextTapeReader::TextTapeReader(TextTapeReader&& other) noexcept = default;
TextTapeReader& TextTapeReader::operator=(TextTapeReader&& other) noexcept = default;
TextTapeReader::~TextTapeReader() = default;

void TextTapeReader::write(const unsigned char* frames, std::size_t size) {
  if (state_) state_->write(frames, size);
}
void TextTapeReader::close() {
  if (state_) state_->close();
}
TextTapeCounts TextTapeReader::counts() const {
  return state_ ? state_->counts() : TextTapeCounts{};
}
TextTitle TextTapeReader::title() const { return state_ ? state_->title() : TextTitle{}; }
std::uint64_t TextTapeReader::text_first_frame() const { return counts().leader_frames; }
bool TextTapeReader::has_closing_frame() const { return state_ && state_->has_closing_frame(); }
std::uint64_t TextTapeReader::closing_frame() const { return state_ ? state_->closing_frame() : 0; }
std::vector<std::uint64_t> TextTapeReader::first_frames(TextMeaning meaning) const {
  return state_ ? state_->first_frames(meaning) : std::vector<std::uint64_t>{};
}
bool TextTapeReader::intact() const {
  const TextTapeCounts counts = this->counts();
  return counts.closing_frames == 1 && counts.bad_parity_frames == 0 && counts.bit6_frames == 0 &&
         counts.no_character_frames == 0 && counts.after_closing_frames == 0;
}

}  // namespace tapewise
