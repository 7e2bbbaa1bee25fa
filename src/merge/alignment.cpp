#include "merge/alignment.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tapewise::merge {
namespace {

// How far two ways back into step are compared, to choose between them:
// in a run of equal frames a lost frame and a misread one both put the read
// back in step for the rest of the run, and only the frames after it tell.
constexpr std::size_t kFarthest = 512;
// A read that ends (or outlasts the reference) just after a way back into
// step needs this many frames in step before its end for the way to count.
constexpr std::size_t kInStepAtEnd = 4;
// Where no way back lies within the band, a longer stretch of damage is
// looked past: up to this many steps of kInStep frames further on.
constexpr std::size_t kFarSteps = 64;
// How many frames of the reference the edit distance looks over.
constexpr std::size_t kWindow = 96;

struct Step {
  std::size_t reference = 0;  // frames of the reference passed
  std::size_t read = 0;       // and of the read
};

// How a cell of the edit distance's band was reached.
constexpr std::uint8_t kPaired = 0;  // a frame of each
constexpr std::uint8_t kLost = 1;    // a frame of the reference the read lacks
constexpr std::uint8_t kPutIn = 2;   // a frame of the read the reference lacks
using Moves = std::array<std::array<std::uint8_t, 2 * kBand + 1>, kWindow + 1>;

struct EditBand {
  static constexpr std::size_t kWidth = 2 * kBand + 1;
  static constexpr std::uint8_t kFar = 255;
  std::array<std::array<std::uint8_t, kWidth>, kWindow + 1> cost{};
  Moves move{};
  std::size_t rows = 0;       // the window: frames of the reference
  std::size_t read_left = 0;  // frames of the read there are

  void fill(const unsigned char* reference, const unsigned char* read);
  void fill_cell(std::size_t a, std::size_t d, bool differ);
};

// A cell of the band: a frames of the reference, on diagonal d.
struct Cell {
  std::size_t a = 0;
  std::size_t d = 0;
};

class Walk {
 public:
  Walk(std::string_view reference, std::string_view read)
      : reference_(reinterpret_cast<const unsigned char*>(reference.data())),
        reference_size_(reference.size()),
        read_(reinterpret_cast<const unsigned char*>(read.data())),
        read_size_(read.size()) {}

  Alignment run();

 private:
  std::size_t agreement(std::size_t i, std::size_t j) const;
  bool find_way(Step& step) const;
  bool land(const EditBand& band, unsigned level, Cell& cell) const;
  bool find_edits();
  void trace(Cell cell, const Moves& move);
  bool find_far(Step& step) const;
  void take(Step step);
  // Frames the reference lacks, joined to those just before them at the
  // same place, so that a place has one kExtra at most.
  void extra(std::size_t at, std::size_t from, std::size_t size) {
    if (size == 0) return;
    if (!out_.edits.empty()) {
      Edit& last = out_.edits.back();
      if (last.kind == EditKind::kExtra && last.at == at &&
          last.extra_from + last.extra_size == from) {
        last.extra_size += size;
        return;
      }
    }
    out_.edits.push_back(
        {.at = at, .kind = EditKind::kExtra, .extra_from = from, .extra_size = size});
  }

  const unsigned char* reference_;
  std::size_t reference_size_;
  const unsigned char* read_;
  std::size_t read_size_;
  std::size_t i_ = 0;  // the reference's next frame
  std::size_t j_ = 0;  // the read's
  Alignment out_;
  std::unique_ptr<EditBand> band_;
};

// How well the bodies agree from reference frame i and read frame j: 0
// where they are not in step there, else more the further they agree.
std::size_t Walk::agreement(std::size_t i, std::size_t j) const {
  if (i > reference_size_ || j > read_size_) return 0;
  const std::size_t reference_left = reference_size_ - i;
  const std::size_t read_left = read_size_ - j;
  const std::size_t equal =
      equal_run(reference_ + i, read_ + j, std::min({reference_left, read_left, kFarthest}));
  // Both ending together is as good as agreeing as far as is looked.
  if (equal == kFarthest || (equal == reference_left && equal == read_left)) return kFarthest + 1;
  if (equal >= kInStep) return equal + 1;
  const bool one_ends = equal == reference_left || equal == read_left;
  return one_ends && equal >= kInStepAtEnd ? equal + 1 : 0;
}

// One frame misread, lost or doubled, the damage of nearly every place:
// of the three ways back into step, the one that agrees furthest; of equal
// ones a misread, then a frame lost, then one doubled.
bool Walk::find_way(Step& step) const {
  std::size_t best = 0;
  for (const Step way : {Step{1, 1}, Step{1, 0}, Step{0, 1}}) {
    const std::size_t score = agreement(i_ + way.reference, j_ + way.read);
    if (score > best) {
      best = score;
      step = way;
    }
  }
  return best > 0;
}

// The band of the edit distance over a window of the reference: the cost
// of a frames of the reference against b = a + d - kBand of the read, in
// cost[a][d], and the move it came by. Where moves cost the same a frame
// lost or put in wins, so that traced back from the end of a run of equal
// frames it goes last among them, where find_way() puts it once the walk
// has passed the run.
void EditBand::fill(const unsigned char* reference, const unsigned char* read) {
  for (std::size_t a = 0; a <= rows; ++a) {
    for (std::size_t d = 0; d < kWidth; ++d) {
      cost[a][d] = kFar;
      if (a + d < kBand || a + d - kBand > read_left) continue;
      const std::size_t b = a + d - kBand;
      if (a == 0 && b == 0) {
        cost[a][d] = 0;
      } else {
        fill_cell(a, d, a > 0 && b > 0 && reference[a - 1] != read[b - 1]);
      }
    }
  }
}

void EditBand::fill_cell(std::size_t a, std::size_t d, bool differ) {
  const std::size_t b = a + d - kBand;
  unsigned best = kFar;
  if (a > 0 && b > 0) {
    best = cost[a - 1][d] + (differ ? 1U : 0U);
    move[a][d] = kPaired;
  }
  if (a > 0 && d + 1 < kWidth && cost[a - 1][d + 1] + 1U <= best) {
    best = cost[a - 1][d + 1] + 1U;
    move[a][d] = kLost;
  }
  if (b > 0 && d > 0 && cost[a][d - 1] + 1U <= best) {
    best = cost[a][d - 1] + 1U;
    move[a][d] = kPutIn;
  }
  cost[a][d] = static_cast<std::uint8_t>(std::min<unsigned>(best, kFar));
}

// The cell of this cost the read is in step from that agrees furthest, of
// equal ones the nearest the diagonal the walk was on. Only the cells
// where a run of frames paired alike begins are asked: those after them
// agree no further.
bool Walk::land(const EditBand& band, unsigned level, Cell& cell) const {
  std::size_t best = 0;
  for (std::size_t k = 0; k < EditBand::kWidth; ++k) {
    const std::size_t d = k % 2 == 0 ? kBand + k / 2 : kBand - (k + 1) / 2;
    for (std::size_t a = 0; a <= band.rows; ++a) {
      if (band.cost[a][d] != level) continue;
      if (a > 0 && band.move[a][d] == kPaired && band.cost[a - 1][d] == level) continue;
      const std::size_t score = agreement(i_ + a, j_ + a + d - kBand);
      if (score > best) {
        best = score;
        cell = {a, d};
      }
    }
  }
  return best > 0;
}

// Damage at places closer together than kInStep: the edits of least cost
// that bring the read back into step, within the band.
bool Walk::find_edits() {
  // Made once for the walk, when first needed: most reads need none.
  if (!band_) band_ = std::make_unique<EditBand>();
  EditBand* band = band_.get();
  band->rows = std::min(kWindow, reference_size_ - i_);
  band->read_left = read_size_ - j_;
  band->fill(reference_ + i_, read_ + j_);
  for (unsigned level = 1; level <= 2 * kBand; ++level) {
    Cell cell;
    if (!land(*band, level, cell)) continue;
    // Traced from the end of the frames paired alike that follow.
    while (cell.a < band->rows && cell.a + cell.d - kBand < band->read_left &&
           reference_[i_ + cell.a] == read_[j_ + cell.a + cell.d - kBand]) {
      ++cell.a;
    }
    trace(cell, band->move);
    return true;
  }
  return false;
}

// The edits along the moves back from the landing cell, put in order.
void Walk::trace(Cell cell, const Moves& move) {
  std::vector<Edit> edits;
  std::size_t a = cell.a;
  std::size_t d = cell.d;
  std::size_t b = a + d - kBand;
  const std::size_t end_a = a;
  const std::size_t end_b = b;
  while (a > 0 || b > 0) {
    switch (move[a][d]) {
      case kPaired:
        --a;
        --b;
        if (reference_[i_ + a] != read_[j_ + b]) {
          edits.push_back({.at = i_ + a, .kind = EditKind::kSubstituted, .frame = read_[j_ + b]});
        }
        break;
      case kLost:
        --a;
        ++d;
        edits.push_back({.at = i_ + a, .kind = EditKind::kMissing});
        break;
      default:
        --b;
        --d;
        if (!edits.empty() && edits.back().kind == EditKind::kExtra && edits.back().at == i_ + a &&
            edits.back().extra_from == j_ + b + 1) {
          --edits.back().extra_from;
          ++edits.back().extra_size;
        } else {
          edits.push_back(
              {.at = i_ + a, .kind = EditKind::kExtra, .extra_from = j_ + b, .extra_size = 1});
        }
        break;
    }
  }
  out_.edits.insert(out_.edits.end(), edits.rbegin(), edits.rend());
  i_ += end_a;
  j_ += end_b;
}

// Past a stretch of damage longer than the band: the first place further
// on, on a diagonal within the band of this one, where the bodies agree
// for kInStep frames.
bool Walk::find_far(Step& step) const {
  for (std::size_t s = 1; s <= kFarSteps; ++s) {
    const std::size_t ahead = s * kInStep;
    if (i_ + ahead > reference_size_) return false;
    for (std::size_t d = 0; d <= kBand; ++d) {
      for (const std::size_t read_ahead : {ahead + d, ahead - d}) {
        if (agreement(i_ + ahead, j_ + read_ahead) > kInStep) {
          step = {ahead, read_ahead};
          return true;
        }
      }
    }
  }
  return false;
}

// The frames passed by a way back into step: paired while both have
// frames (told only where they differ), then the rest lost or put in.
void Walk::take(Step step) {
  const std::size_t paired = std::min(step.reference, step.read);
  for (std::size_t k = 0; k < paired; ++k) {
    if (reference_[i_ + k] != read_[j_ + k]) {
      out_.edits.push_back({.at = i_ + k, .kind = EditKind::kSubstituted, .frame = read_[j_ + k]});
    }
  }
  for (std::size_t k = paired; k < step.reference; ++k) {
    out_.edits.push_back({.at = i_ + k, .kind = EditKind::kMissing});
  }
  extra(i_ + step.reference, j_ + paired, step.read - paired);
  i_ += step.reference;
  j_ += step.read;
}

Alignment Walk::run() {
  for (;;) {
    const std::size_t equal =
        equal_run(reference_ + i_, read_ + j_, std::min(reference_size_ - i_, read_size_ - j_));
    i_ += equal;
    j_ += equal;
    if (j_ == read_size_) break;
    if (i_ == reference_size_) {
      extra(i_, j_, read_size_ - j_);
      break;
    }
    Step step;
    if (find_way(step)) {
      take(step);
      continue;
    }
    if (find_edits()) continue;
    if (!find_far(step)) {
      // Out of step for good: what is left is the junk of a torn end.
      extra(i_, j_, read_size_ - j_);
      break;
    }
    take(step);
  }
  out_.end = i_;
  return std::move(out_);
}

}  // namespace

std::size_t equal_run(const unsigned char* a, const unsigned char* b, std::size_t size) {
  std::size_t k = 0;
  for (; k + 8 <= size; k += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (x != y) {
      const std::uint64_t differ = x ^ y;
      const int bit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                 : std::countl_zero(differ);
      return k + static_cast<std::size_t>(bit) / 8;
    }
  }
  while (k < size && a[k] == b[k]) ++k;
  return k;
}

Alignment align(std::string_view reference, std::string_view read) {
  return Walk(reference, read).run();
}

}  // namespace tapewise::merge
