// A text tape read as its ends and its text: the title judged on the
// tape's first frames, held until they are in; the leader frame by frame;
// the text by the decoder, at its speed, with a FrameReader saying what the
// frames are only in the pieces where a frame of damage whose place is
// still wanted was dropped; after the closing frame, blank frames counted.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "tapewise/frame_reader.h"
#include "tapewise/tapewise.h"

namespace tapewise {

namespace {

// The meanings whose first frames are kept, in the order of the lists.
constexpr std::array<TextMeaning, 4> kKept = {TextMeaning::kBadParity, TextMeaning::kBit6,
                                              TextMeaning::kNoCharacter,
                                              TextMeaning::kAfterClosing};
constexpr std::size_t kAfterClosingList = 3;
static_assert(kKept[kAfterClosingList] == TextMeaning::kAfterClosing);

// Each meaning's list of kept frames, or kKept.size() for none.
constexpr std::array<std::size_t, kTextMeanings> kKeptAt = [] {
  std::array<std::size_t, kTextMeanings> at{};
  at.fill(kKept.size());
  for (std::size_t i = 0; i < kKept.size(); ++i) at[static_cast<std::size_t>(kKept[i])] = i;
  return at;
}();

// The decoder's count of each kind of damage whose places are kept, in the
// order of kKept.
constexpr std::array<std::uint64_t DecoderCounts::*, 3> kDamage = {
    &DecoderCounts::bad_parity_frames, &DecoderCounts::bit6_frames,
    &DecoderCounts::no_character_frames};

// The closing frame, 0x0B: the decoder's "@", whatever the case.
constexpr unsigned char kClosing = 0x0B;

class NullSink final : public Sink {
 public:
  bool put(const unsigned char* /*bytes*/, std::size_t /*size*/) override { return true; }
};

}  // namespace

class TextTapeReader::State {
 public:
  State() {
    for (std::vector<std::uint64_t>& frames : kept_) frames.reserve(kFramesKept);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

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
    const DecoderCounts text = decoder_.counts();
    TextTapeCounts counts;
    counts.input_frames = frames_;
    counts.title_frames = title_frames_;
    counts.leader_frames = leader_frames_ + title_frames_;
    counts.text_frames = text.input_frames;
    counts.trailer_frames = trailer_frames_;
    counts.after_closing_frames = after_closing_frames_;
    counts.characters = text.characters;
    counts.shift_frames = text.shift_frames;
    counts.carriage_return_frames = text.carriage_return_frames;
    counts.closing_frames = text.closing_frames;
    counts.blank_frames = text.blank_frames;
    counts.bad_parity_frames = text.bad_parity_frames;
    counts.bit6_frames = text.bit6_frames;
    counts.no_character_frames = text.no_character_frames;
    return counts;
  }

  TextTitle title() const { return title_; }
  std::uint64_t closing_frame() const { return closing_frame_; }
  bool has_closing_frame() const { return stretch_ == Stretch::kAfterClosing; }

  std::vector<std::uint64_t> first_frames(TextMeaning meaning) const {
    const auto i = static_cast<std::size_t>(meaning);
    if (i >= kKeptAt.size() || kKeptAt[i] == kKept.size()) return {};
    return kept_[kKeptAt[i]];
  }

 private:
  enum class Stretch : std::uint8_t { kLeader, kText, kAfterClosing };

  void judge_title() {
    title_ = text_title(head_.data(), held_);
    title_known_ = true;
    read(head_.data(), held_);
  }

  void read(const unsigned char* frames, std::size_t size) {
    while (size > 0) {
      std::size_t n = 0;
      switch (stretch_) {
        case Stretch::kLeader: n = read_leader(frames, size); break;
        case Stretch::kText: n = read_text(frames, std::min(size, meanings_.size())); break;
        case Stretch::kAfterClosing: n = read_after_closing(frames, size); break;
      }
      frames_ += n;
      frames += n;
      size -= n;
    }
  }

  // The title's frames and blank frames, up to the text's first frame.
  std::size_t read_leader(const unsigned char* frames, std::size_t size) {
    std::size_t i = 0;
    for (; i < size; ++i) {
      const std::uint64_t at = frames_ + i;
      if (at >= title_.first && at < title_.end) {
        ++title_frames_;
      } else if (frames[i] == 0) {
        ++leader_frames_;
      } else {
        stretch_ = Stretch::kText;
        break;
      }
    }
    return i;
  }

  // Up to and with the closing frame, if it is among them: the decoder
  // counts; where it drops a frame whose place is still wanted, the
  // reader says where.
  std::size_t read_text(const unsigned char* frames, std::size_t size) {
    const void* closing = std::memchr(frames, kClosing, size);
    const std::size_t n =
        closing == nullptr
            ? size
            : static_cast<std::size_t>(static_cast<const unsigned char*>(closing) - frames) + 1;
    const DecoderCounts before = decoder_.counts();
    decoder_.write(frames, n);
    if (wanted(before, decoder_.counts())) {
      text_reader_.read(frames, n, meanings_.data(), nullptr, nullptr, nullptr, nullptr);
      for (std::size_t i = 0; i < n; ++i) note(meanings_[i], frames_ + i);
    } else {
      text_reader_.skip(frames, n);
    }
    if (closing != nullptr) {
      closing_frame_ = frames_ + n - 1;
      stretch_ = Stretch::kAfterClosing;
    }
    return n;
  }

  // Blank tape is trailer; the first frames that are not are placed.
  std::size_t read_after_closing(const unsigned char* frames, std::size_t size) {
    const auto blank = static_cast<std::uint64_t>(std::count(frames, frames + size, 0));
    trailer_frames_ += blank;
    after_closing_frames_ += size - blank;
    std::vector<std::uint64_t>& kept = kept_[kAfterClosingList];
    for (std::size_t i = 0; i < size && kept.size() < kFramesKept && blank < size; ++i) {
      if (frames[i] != 0) kept.push_back(frames_ + i);
    }
    return size;
  }

  bool wanted(const DecoderCounts& before, const DecoderCounts& after) const {
    for (std::size_t i = 0; i < kDamage.size(); ++i) {
      if (after.*kDamage[i] > before.*kDamage[i] && kept_[i].size() < kFramesKept) return true;
    }
    return false;
  }

  void note(unsigned char meaning, std::uint64_t frame) {
    const std::size_t list = kKeptAt[meaning];
    if (list < kKept.size() && kept_[list].size() < kFramesKept) kept_[list].push_back(frame);
  }

  std::array<unsigned char, kTitleReach> head_{};  // the first frames, until the title is known
  std::size_t held_ = 0;
  bool title_known_ = false;
  bool closed_ = false;
  TextTitle title_;
  Stretch stretch_ = Stretch::kLeader;
  NullSink null_;
  Decoder decoder_{null_};   // the text's frames, and no others
  FrameReader text_reader_;  // the same, from the text's first frame
  std::array<unsigned char, 4096> meanings_{};
  std::array<std::vector<std::uint64_t>, kKept.size()> kept_;
  std::uint64_t frames_ = 0;
  std::uint64_t leader_frames_ = 0;  // blank, the title's aside
  std::uint64_t title_frames_ = 0;
  std::uint64_t trailer_frames_ = 0;
  std::uint64_t after_closing_frames_ = 0;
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
