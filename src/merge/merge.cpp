// The reads merged: each split into its regions, the bodies lined up
// against the reference's, every place where they differ voted on, and
// the blocks of a program tape asked where a vote was not enough.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "merge/alignment.h"
#include "program/program_words.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_merge.h"

namespace tapewise {
namespace {

using merge::Alignment;
using merge::Edit;
using merge::EditKind;

// Junk is looked for this close to either end of a read, ahead of a run of
// at least kBlankRun blank frames: a torn end's scraps, not tape.
constexpr std::size_t kJunkFrames = 16;
constexpr std::size_t kBlankRun = 4;
// A fleck inside a leader or trailer: at most kFleckFrames frames with
// holes, at least kFleckBlanks blank frames either side.
constexpr std::size_t kFleckFrames = 2;
constexpr std::size_t kFleckBlanks = 8;
// How many ways of choosing a block's disputed frames are tried on its
// checksum, beyond each read's own.
constexpr std::size_t kCombinations = 64;
// A block whose chosen frames are more than its present ones ends later.
constexpr std::size_t kBlockSlack = 16;
// How many times the tape is read again for the blocks' checksums at most.
constexpr std::size_t kSettlePasses = 4;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// A read's regions, in the order of the tape.
struct Regions {
  std::string_view before;
  std::string_view leader;
  std::string_view body;
  std::string_view trailer;
  std::string_view after;
};

bool blanks_at(std::string_view read, std::size_t from, std::size_t count) {
  if (from + count > read.size()) return false;
  return std::all_of(read.begin() + static_cast<std::ptrdiff_t>(from),
                     read.begin() + static_cast<std::ptrdiff_t>(from + count),
                     [](char c) { return c == '\0'; });
}

bool blank_run_at(std::string_view read, std::size_t from) {
  return blanks_at(read, from, kBlankRun);
}

// Where the leader begins: past junk, which only a read that begins with
// no blank frame can have, the furthest frame within kJunkFrames that
// begins a run of blanks.
std::size_t leader_start(std::string_view read) {
  if (read.empty() || read.front() == '\0') return 0;
  for (std::size_t k = std::min(kJunkFrames, read.size() - 1); k >= 1; --k) {
    if (read[k - 1] != '\0' && blank_run_at(read, k)) return k;
  }
  return 0;
}

// Where the trailer ends, the same from the other end, not reaching back
// before from.
std::size_t trailer_end(std::string_view read, std::size_t from) {
  const std::size_t size = read.size();
  if (size == from || read.back() == '\0') return size;
  for (std::size_t k = kJunkFrames; k >= 1; --k) {
    if (k + kBlankRun > size - from) continue;
    if (read[size - k] != '\0' && blank_run_at(read, size - k - kBlankRun)) return size - k;
  }
  return size;
}

// Where the body begins: past the leader's blank frames, and past flecks in
// them, a frame or two with holes with kFleckBlanks blank frames or more
// either side: dust, or a frame misread, not yet the tape's first frames.
std::size_t body_start(std::string_view read, std::size_t from) {
  std::size_t end = from;
  for (;;) {
    const std::size_t run_from = end;
    while (end < read.size() && read[end] == '\0') ++end;
    if (end - run_from < kFleckBlanks) return end;
    std::size_t fleck = end;
    while (fleck < read.size() && read[fleck] != '\0' && fleck - end <= kFleckFrames) ++fleck;
    if (fleck - end > kFleckFrames || !blanks_at(read, fleck, kFleckBlanks)) return end;
    end = fleck;
  }
}

// Where the body ends, the same from the trailer's end back.
std::size_t body_end_before(std::string_view read, std::size_t from, std::size_t to) {
  std::size_t end = to;
  for (;;) {
    const std::size_t run_to = end;
    while (end > from && read[end - 1] == '\0') --end;
    if (run_to - end < kFleckBlanks) return end;
    std::size_t fleck = end;
    while (fleck > from && read[fleck - 1] != '\0' && end - fleck <= kFleckFrames) --fleck;
    if (end - fleck > kFleckFrames || fleck < from + kFleckBlanks ||
        !blanks_at(read, fleck - kFleckBlanks, kFleckBlanks)) {
      return end;
    }
    end = fleck;
  }
}

Regions split(std::string_view read) {
  const std::size_t leader_from = leader_start(read);
  const std::size_t body_from = body_start(read, leader_from);
  const std::size_t trailer_to = trailer_end(read, body_from);
  const std::size_t body_end = body_end_before(read, body_from, trailer_to);
  return {read.substr(0, leader_from), read.substr(leader_from, body_from - leader_from),
          read.substr(body_from, body_end - body_from),
          read.substr(body_end, trailer_to - body_end), read.substr(trailer_to)};
}

bool has_taken(const ReadAtPlace& view, const std::string& taken) {
  return view.has != ReadHas::kEnded && view.frames == taken &&
         (view.has == ReadHas::kNothing) == taken.empty();
}

std::size_t count_having(const MergePlace& place) {
  return static_cast<std::size_t>(
      std::count_if(place.reads.begin(), place.reads.end(),
                    [&](const ReadAtPlace& view) { return has_taken(view, place.taken); }));
}

// The vote at a place: nothing where every read that reaches it agrees.
// Of equal counts the first read's choice wins, or for a leader or trailer
// the longest.
std::optional<MergePlace> decide(MergeRegion region, std::vector<ReadAtPlace> reads,
                                 bool longest_on_tie) {
  const std::size_t n = reads.size();
  std::vector<std::size_t> votes(n, 0);  // at the first read of each choice
  std::size_t voting = 0;
  std::size_t choices = 0;
  for (std::size_t r = 0; r < n; ++r) {
    if (reads[r].has == ReadHas::kEnded) continue;
    ++voting;
    std::size_t first = r;
    for (std::size_t q = 0; q < r; ++q) {
      if (reads[q].has != ReadHas::kEnded && reads[q] == reads[r]) {
        first = q;
        break;
      }
    }
    if (first == r) ++choices;
    ++votes[first];
  }
  if (choices <= 1) return std::nullopt;
  const std::size_t most = *std::max_element(votes.begin(), votes.end());
  std::size_t chosen = kNone;
  std::size_t tied = 0;
  for (std::size_t r = 0; r < n; ++r) {
    if (votes[r] != most) continue;
    ++tied;
    const bool longer = chosen != kNone && reads[r].frames.size() > reads[chosen].frames.size();
    if (chosen == kNone || (longest_on_tie && longer)) chosen = r;
  }
  MergePlace place;
  place.region = region;
  place.taken = reads[chosen].frames;
  place.agreeing = most;
  place.voting = voting;
  if (tied > 1)
    place.decision = longest_on_tie ? MergeDecision::kLongest : MergeDecision::kUndecided;
  place.reads = std::move(reads);
  return place;
}

ReadAtPlace frames_view(std::string_view frames) {
  return {.has = ReadHas::kFrames, .frames = std::string(frames)};
}

// A region that every read has, voted on whole: junk, or the length of a
// leader or trailer and its flecks one by one.
struct EndRegion {
  std::optional<MergePlace> place;
  std::string frames;                 // what the merged tape has there
  std::vector<MergePlace> flecks;     // frames with holes in a leader or trailer
  std::vector<std::size_t> fleck_at;  // the frame of each, from the region's first  // their frames
                                      // counted from the region's first
};

EndRegion vote_junk(const std::vector<Regions>& regions, std::string_view Regions::*which,
                    MergeRegion region, std::size_t reference) {
  std::vector<ReadAtPlace> reads;
  reads.reserve(regions.size());
  for (const Regions& read : regions) {
    const std::string_view frames = read.*which;
    reads.push_back(frames.empty() ? ReadAtPlace{.has = ReadHas::kNothing, .frames = {}}
                                   : frames_view(frames));
  }
  EndRegion end;
  end.place = decide(region, std::move(reads), false);
  end.frames = std::string(regions[reference].*which);
  if (end.place) end.frames = end.place->taken;
  return end;
}

// The frame of a read's leader or trailer (frames) at frame i of the
// merged one of size frames, both counted from the body's side: nothing
// where the read's is shorter.
std::optional<char> frame_at(std::string_view frames, std::size_t size, std::size_t i,
                             bool leader) {
  if (leader) {
    if (size - i > frames.size()) return std::nullopt;
    return frames[frames.size() - (size - i)];
  }
  if (i >= frames.size()) return std::nullopt;
  return frames[i];
}

// The frames of the merged leader or trailer where some read has holes.
std::vector<std::size_t> holes_of(const std::vector<Regions>& regions,
                                  std::string_view Regions::*which, std::size_t size, bool leader) {
  std::vector<std::size_t> holes;
  for (const Regions& read : regions) {
    const std::string_view frames = read.*which;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const std::size_t from_body = leader ? frames.size() - k : k + 1;
      if (frames[k] != '\0' && from_body <= size) holes.push_back(leader ? size - from_body : k);
    }
  }
  std::sort(holes.begin(), holes.end());
  holes.erase(std::unique(holes.begin(), holes.end()), holes.end());
  return holes;
}

// Each frame with holes, voted on by the reads that reach it.
void vote_flecks(EndRegion& end, const std::vector<Regions>& regions,
                 std::string_view Regions::*which, bool leader) {
  const std::size_t size = end.frames.size();
  for (const std::size_t i : holes_of(regions, which, size, leader)) {
    std::vector<ReadAtPlace> at(regions.size(), ReadAtPlace{.has = ReadHas::kEnded, .frames = {}});
    for (std::size_t r = 0; r < regions.size(); ++r) {
      if (const auto frame = frame_at(regions[r].*which, size, i, leader)) {
        at[r] = frames_view(std::string(1, *frame));
      }
    }
    std::optional<MergePlace> fleck =
        decide(leader ? MergeRegion::kInLeader : MergeRegion::kInTrailer, at, false);
    if (fleck) {
      end.fleck_at.push_back(i);
      end.frames[i] = fleck->taken[0];
      end.flecks.push_back(std::move(*fleck));
      continue;
    }
    const auto reaching = std::find_if(
        at.begin(), at.end(), [](const ReadAtPlace& view) { return view.has != ReadHas::kEnded; });
    if (reaching != at.end()) end.frames[i] = reaching->frames[0];
  }
}

// A leader or trailer: its length, as blank frames, by the votes or the
// longest; then each frame with holes in it, counted from the body, as a
// place of its own.
EndRegion vote_blanks(const std::vector<Regions>& regions, std::string_view Regions::*which,
                      bool leader) {
  std::vector<ReadAtPlace> reads;
  reads.reserve(regions.size());
  for (const Regions& read : regions) {
    reads.push_back(frames_view(std::string((read.*which).size(), '\0')));
  }
  EndRegion end;
  end.place = decide(leader ? MergeRegion::kLeader : MergeRegion::kTrailer, std::move(reads), true);
  end.frames.assign(end.place ? end.place->taken.size() : (regions[0].*which).size(), '\0');
  vote_flecks(end, regions, which, leader);
  return end;
}

// A piece of the merged body: the reference's frames, or a place.
struct Piece {
  std::size_t from = 0;
  std::size_t size = 0;
  std::size_t place = kNone;
};

// The walk along the reference's columns, voting wherever a read has an
// edit: a column, and the slot before it where a read has extra frames.
class BodyVote {
 public:
  BodyVote(const std::vector<std::string_view>& bodies, std::size_t reference,
           std::vector<Alignment> alignments)
      : bodies_(bodies),
        reference_(bodies[reference]),
        alignments_(std::move(alignments)),
        cursors_(bodies.size(), 0) {}

  void run(std::vector<Piece>& pieces, std::vector<MergePlace>& places);

 private:
  const Edit* next_edit(std::size_t r) const {
    const std::vector<Edit>& edits = alignments_[r].edits;
    return cursors_[r] < edits.size() ? &edits[cursors_[r]] : nullptr;
  }
  std::size_t next_stop(std::size_t p) const;
  void emit_run(std::size_t from, std::size_t to);
  void vote_slot(std::size_t p);
  void vote_column(std::size_t p);
  void add(std::optional<MergePlace> place);

  const std::vector<std::string_view>& bodies_;
  std::string_view reference_;
  std::vector<Alignment> alignments_;
  std::vector<std::size_t> cursors_;
  std::vector<Piece>* pieces_ = nullptr;
  std::vector<MergePlace>* places_ = nullptr;
};

// The next column where a read has an edit or ends, or the body's end.
std::size_t BodyVote::next_stop(std::size_t p) const {
  std::size_t stop = reference_.size();
  for (std::size_t r = 0; r < bodies_.size(); ++r) {
    if (const Edit* edit = next_edit(r)) stop = std::min(stop, edit->at);
    const std::size_t end = alignments_[r].end;
    if (end > p) stop = std::min(stop, end);
  }
  return stop;
}

void BodyVote::add(std::optional<MergePlace> place) {
  if (!place) return;
  pieces_->push_back({.place = places_->size()});
  places_->push_back(std::move(*place));
}

// Columns no read has an edit in: the reference's frames, which every read
// that reaches them has; where only the reference does, a torn end's.
void BodyVote::emit_run(std::size_t from, std::size_t to) {
  if (from >= to) return;
  const auto reaching = std::count_if(alignments_.begin(), alignments_.end(),
                                      [&](const Alignment& a) { return a.end > from; });
  if (reaching > 1) {
    if (!pieces_->empty() && pieces_->back().place == kNone &&
        pieces_->back().from + pieces_->back().size == from) {
      pieces_->back().size += to - from;
    } else {
      pieces_->push_back({.from = from, .size = to - from});
    }
    return;
  }
  const std::string_view frames = reference_.substr(from, to - from);
  // Where most reads have ended, what only the reference has is the junk
  // of its own torn end; where as many go on as end, a torn end the others
  // do not reach.
  MergePlace place;
  const std::size_t ended = bodies_.size() - 1;
  place.reads.resize(bodies_.size(), ReadAtPlace{.has = ReadHas::kEnded, .frames = {}});
  for (std::size_t r = 0; r < bodies_.size(); ++r) {
    if (alignments_[r].end > from) place.reads[r] = frames_view(frames);
  }
  if (ended > 1) {
    place.agreeing = ended;
    place.voting = bodies_.size();
  } else {
    place.decision = MergeDecision::kOnlyOneRead;
    place.taken = std::string(frames);
    place.agreeing = 1;
    place.voting = 1;
  }
  add(std::move(place));
}

void BodyVote::vote_slot(std::size_t p) {
  bool any = false;
  std::vector<ReadAtPlace> reads(bodies_.size());
  for (std::size_t r = 0; r < bodies_.size(); ++r) {
    const Edit* edit = next_edit(r);
    if (edit != nullptr && edit->at == p && edit->kind == EditKind::kExtra) {
      reads[r] = frames_view(bodies_[r].substr(edit->extra_from, edit->extra_size));
      ++cursors_[r];
      any = true;
    } else {
      reads[r].has = alignments_[r].end < p ? ReadHas::kEnded : ReadHas::kNothing;
    }
  }
  if (any) add(decide(MergeRegion::kBody, std::move(reads), false));
}

void BodyVote::vote_column(std::size_t p) {
  std::vector<ReadAtPlace> reads(bodies_.size());
  for (std::size_t r = 0; r < bodies_.size(); ++r) {
    const Edit* edit = next_edit(r);
    if (alignments_[r].end <= p) {
      reads[r].has = ReadHas::kEnded;
    } else if (edit != nullptr && edit->at == p) {
      ++cursors_[r];
      if (edit->kind == EditKind::kMissing) {
        reads[r].has = ReadHas::kNothing;
      } else {
        reads[r].frames.assign(1, static_cast<char>(edit->frame));
      }
    } else {
      reads[r].frames.assign(1, reference_[p]);
    }
  }
  add(decide(MergeRegion::kBody, std::move(reads), false));
}

void BodyVote::run(std::vector<Piece>& pieces, std::vector<MergePlace>& places) {
  pieces_ = &pieces;
  places_ = &places;
  std::size_t p = 0;
  for (;;) {
    const std::size_t stop = next_stop(p);
    emit_run(p, stop);
    p = stop;
    vote_slot(p);
    if (p == reference_.size()) break;
    bool column = false;
    for (std::size_t r = 0; r < bodies_.size(); ++r) {
      const Edit* edit = next_edit(r);
      if (edit != nullptr && edit->at == p && edit->kind != EditKind::kExtra) column = true;
    }
    if (column) {
      vote_column(p);
      ++p;
    }
  }
}

// A block read strictly as punched, from its dio A on, with no frame
// taken for lost or doubled: whether its checksum matches its words.
bool block_checksum_right(std::string_view frames) {
  std::uint32_t word = 0;
  unsigned have = 0;
  std::uint64_t index = 0;
  std::uint64_t words = 0;
  std::uint64_t sum = 0;
  for (const char c : frames) {
    const auto frame = static_cast<unsigned char>(c);
    if ((frame & kBinaryFrame) == 0) continue;
    word = (word << 6) | (frame & kFrameBits);
    if (++have < 3) continue;
    have = 0;
    if (index == 1) {
      const std::uint32_t a = address_of(static_cast<std::uint32_t>(sum));
      if (address_of(word) <= a) return false;
      words = address_of(word) - a;
    }
    if (index >= 2 + words && index >= 2) return ones_complement(sum) == word;
    sum += word;
    word = 0;
    ++index;
  }
  return false;
}

class Merge {
 public:
  explicit Merge(const std::string_view* reads, std::size_t count);
  MergedTape result();

 private:
  std::string assemble();
  void settle_by_checksums();
  bool settle_pass();
  bool settle_block(const std::string& candidate, const ProgramPart& part,
                    const std::vector<std::size_t>& disputed);

  std::vector<Regions> regions_;
  std::size_t reference_ = 0;
  EndRegion before_;
  EndRegion leader_;
  EndRegion trailer_;
  EndRegion after_;
  std::vector<Piece> pieces_;
  std::vector<MergePlace> places_;  // the body's
};

// The reference is the body of the median length, the longer of two: so
// that a torn read is never it where most reads are whole.
Merge::Merge(const std::string_view* reads, std::size_t count) {
  for (std::size_t r = 0; r < count; ++r) regions_.push_back(split(reads[r]));
  std::vector<std::size_t> order(count);
  for (std::size_t r = 0; r < count; ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return regions_[a].body.size() < regions_[b].body.size();
  });
  reference_ = order[count / 2];
  before_ = vote_junk(regions_, &Regions::before, MergeRegion::kBeforeLeader, reference_);
  leader_ = vote_blanks(regions_, &Regions::leader, true);
  trailer_ = vote_blanks(regions_, &Regions::trailer, false);
  after_ = vote_junk(regions_, &Regions::after, MergeRegion::kAfterTrailer, reference_);
  std::vector<std::string_view> bodies;
  std::vector<Alignment> alignments;
  for (const Regions& read : regions_) bodies.push_back(read.body);
  const std::string_view reference = bodies[reference_];
  for (std::size_t r = 0; r < count; ++r) {
    if (r == reference_) {
      alignments.push_back({.edits = {}, .end = reference.size()});
    } else {
      alignments.push_back(merge::align(reference, bodies[r]));
    }
  }
  BodyVote(bodies, reference_, std::move(alignments)).run(pieces_, places_);
  settle_by_checksums();
}

void put(std::string& tape, EndRegion& region) {
  if (region.place) region.place->frame = tape.size();
  for (std::size_t k = 0; k < region.flecks.size(); ++k) {
    region.flecks[k].frame = tape.size() + region.fleck_at[k];
  }
  tape += region.frames;
}

std::string Merge::assemble() {
  const std::string_view body = regions_[reference_].body;
  std::string tape;
  tape.reserve(body.size() + 4096);
  put(tape, before_);
  put(tape, leader_);
  for (const Piece& piece : pieces_) {
    if (piece.place == kNone) {
      tape.append(body.substr(piece.from, piece.size));
    } else {
      places_[piece.place].frame = tape.size();
      tape += places_[piece.place].taken;
    }
  }
  put(tape, trailer_);
  put(tape, after_);
  return tape;
}

// A block whose damage the votes left in place can hide the next from the
// reader, which passes over its words, until the choices in the block
// before are settled: so the tape is read again while that changes any.
void Merge::settle_by_checksums() {
  if (places_.empty()) return;
  for (std::size_t pass = 0; pass < kSettlePasses && settle_pass(); ++pass) {
  }
}

// One reading of the tape as the choices stand; whether it changed any.
bool Merge::settle_pass() {
  const std::string candidate = assemble();
  if (tape_kind(candidate) != TapeKind::kProgram) return false;
  const Program program = read_program(candidate);
  bool changed = false;
  std::size_t next = 0;
  for (const ProgramPart& part : program.parts) {
    if (part.kind != PartKind::kBlock) continue;
    while (next < places_.size() && places_[next].frame < part.first_frame) ++next;
    std::vector<std::size_t> disputed;
    for (; next < places_.size() && places_[next].frame <= part.end_frame; ++next) {
      // Frames only one read reaches are no choice to make.
      const MergePlace& place = places_[next];
      if (place.decision != MergeDecision::kOnlyOneRead && count_having(place) > 0) {
        disputed.push_back(next);
      }
    }
    if (!disputed.empty()) changed = settle_block(candidate, part, disputed) || changed;
  }
  return changed;
}

// The different things the reads have at a place.
std::vector<ReadAtPlace> options_at(const MergePlace& place) {
  std::vector<ReadAtPlace> options;
  for (const ReadAtPlace& view : place.reads) {
    if (view.has == ReadHas::kEnded) continue;
    if (std::find(options.begin(), options.end(), view) == options.end()) options.push_back(view);
  }
  return options;
}

using Combination = std::vector<std::size_t>;  // an option at each disputed place

// The ways of choosing tried: what was taken, each read's own, then every
// combination where there are few enough.
std::vector<Combination> combinations(const std::vector<MergePlace*>& places,
                                      const std::vector<std::vector<ReadAtPlace>>& options) {
  const std::size_t n = places.size();
  std::vector<Combination> tried;
  const auto add = [&](const Combination& c) {
    if (std::find(tried.begin(), tried.end(), c) == tried.end()) tried.push_back(c);
  };
  Combination taken(n);
  for (std::size_t k = 0; k < n; ++k) {
    for (std::size_t o = 0; o < options[k].size(); ++o) {
      if (has_taken(options[k][o], places[k]->taken)) taken[k] = o;
    }
  }
  add(taken);
  const std::size_t reads = places[0]->reads.size();
  for (std::size_t r = 0; r < reads; ++r) {
    Combination own(n);
    bool reaches = true;
    for (std::size_t k = 0; k < n && reaches; ++k) {
      const auto at = std::find(options[k].begin(), options[k].end(), places[k]->reads[r]);
      reaches = at != options[k].end();
      if (reaches) own[k] = static_cast<std::size_t>(at - options[k].begin());
    }
    if (reaches) add(own);
  }
  std::size_t product = 1;
  for (const auto& o : options) product = std::min(product * o.size(), kCombinations + 1);
  if (product > kCombinations) return tried;
  Combination every(n, 0);
  for (std::size_t c = 0; c < product; ++c) {
    add(every);
    for (std::size_t k = 0; k < n && ++every[k] == options[k].size(); ++k) every[k] = 0;
  }
  return tried;
}

bool Merge::settle_block(const std::string& candidate, const ProgramPart& part,
                         const std::vector<std::size_t>& disputed) {
  std::vector<MergePlace*> places;
  std::vector<std::vector<ReadAtPlace>> options;
  for (const std::size_t k : disputed) {
    places.push_back(&places_[k]);
    options.push_back(options_at(places_[k]));
  }
  const std::vector<Combination> tried = combinations(places, options);
  const std::size_t block_end =
      std::min<std::size_t>(candidate.size(), part.end_frame + kBlockSlack);
  std::vector<const Combination*> right;
  for (const Combination& c : tried) {
    std::string frames;
    std::size_t at = part.first_frame;
    for (std::size_t k = 0; k < places.size(); ++k) {
      frames.append(candidate, at, places[k]->frame - at);
      frames += options[k][c[k]].frames;
      at = places[k]->frame + places[k]->taken.size();
    }
    frames.append(candidate, at, block_end - at);
    if (block_checksum_right(frames)) right.push_back(&c);
  }
  if (right.empty()) return false;
  const bool taken_right = right.front() == &tried.front();
  bool changed = false;
  for (std::size_t k = 0; k < places.size(); ++k) {
    const std::size_t option = (*right.front())[k];
    const bool settled = std::all_of(right.begin(), right.end(),
                                     [&](const Combination* c) { return (*c)[k] == option; });
    MergePlace& place = *places[k];
    // A right checksum with what the votes took leaves every vote as it
    // is, but settles a tie that only one choice makes right.
    if (taken_right && !(settled && place.decision == MergeDecision::kUndecided)) continue;
    changed = true;
    place.taken = options[k][option].frames;
    place.agreeing = count_having(place);
    if (!settled) {
      place.decision = MergeDecision::kUndecided;
      continue;
    }
    place.decision = MergeDecision::kChecksum;
    place.block = part.number;
    place.program = part.program;
    for (std::size_t r = 0; r < place.reads.size(); ++r) {
      if (has_taken(place.reads[r], place.taken)) {
        place.chosen_read = r;
        break;
      }
    }
  }
  return changed;
}

MergedTape Merge::result() {
  MergedTape merged;
  merged.tape = assemble();
  merged.reference = reference_;
  const auto take = [&](EndRegion& region) {
    if (region.place) merged.places.push_back(std::move(*region.place));
    for (MergePlace& fleck : region.flecks) merged.places.push_back(std::move(fleck));
  };
  take(before_);
  take(leader_);
  for (MergePlace& place : places_) merged.places.push_back(std::move(place));
  take(trailer_);
  take(after_);
  merged.undecided = static_cast<std::size_t>(std::count_if(
      merged.places.begin(), merged.places.end(),
      [](const MergePlace& place) { return place.decision == MergeDecision::kUndecided; }));
  return merged;
}

}  // namespace

MergedTape merge_reads(const std::string_view* reads, std::size_t count) {
  if (count == 0) return {};
  if (count == 1) {
    MergedTape merged;
    merged.tape = std::string(reads[0]);
    return merged;
  }
  return Merge(reads, count).result();
}

}  // namespace tapewise
