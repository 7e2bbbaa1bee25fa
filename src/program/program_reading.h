// Reading what a program tape loads: words made of frames, and a state
// machine over the words that follows the read-in part and the blocks,
// finds every fault, and starts again after one where it can. The words
// of a long block are made by a kernel's loop, many at a time.
#ifndef TAPEWISE_PROGRAM_PROGRAM_READING_H
#define TAPEWISE_PROGRAM_PROGRAM_READING_H

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "program/kernels.h"
#include "program/program_words.h"
#include "program/resync.h"
#include "tapewise/program_tape.h"

namespace tapewise {

class ProgramReading {
 public:
  ProgramReading(ProgramListener& listener, unsigned field, ProgramWordsLoop words_loop)
      : listener_(listener),
        words_loop_(words_loop),
        memory_(field),
        field_(field),
        words_wanted_(listener.wants_words()) {}

  void write(const unsigned char* bytes, std::size_t size) {
    if (closed_) return;
    if (probing_) {
      const std::size_t used = probe(bytes, size);
      bytes += used;
      size -= used;
    }
    read(bytes, size);
  }

  void close() {
    if (closed_) return;
    if (probing_) end_probe(false);
    close_reading();
  }

 private:
  void read(const unsigned char* bytes, std::size_t size) {
    const std::uint64_t base = counts_.input_frames;
    counts_.input_frames += size;
    std::size_t i = 0;
    while (i < size) {
      if (phase_ == Phase::kBlockData && have_ == 0 && !words_wanted_) {
        i += block_words(bytes + i, size - i, base + i);
      }
      if (i == size) break;
      const unsigned char frame = bytes[i];
      if ((frame & kBinaryFrame) == 0) {
        ++counts_.skipped_frames;
        blank_frame(base + i);
        ++i;
        continue;
      }
      binary_frame(frame, base + i);
      ++i;
    }
  }

  void close_reading() {
    hold_read_in_end();
    settle_all();
    // A block the tape ends inside may be one whose dio B lost a frame.
    if ((phase_ == Phase::kBlockData || phase_ == Phase::kBlockChecksum) && hold_block_again())
      settle_all();
    closed_ = true;
    const std::uint64_t end = counts_.input_frames;
    if (from_end_ && phase_ == Phase::kBlockB) {
      tell(block_start_frame_, WordRole::kAfterEnd, header_word_, 0);
      phase_ = Phase::kEnded;
    }
    // A dio that no second dio followed starts no block.
    if (phase_ == Phase::kBlockB) tell(block_start_frame_, WordRole::kPassedOver, header_word_, 0);
    if (phase_ == Phase::kBlockA && skipped_ > 0 && lost_jmp_words_ == counts_.words &&
        have_ == 0) {
      --skipped_;
      end_skip();
      lost_jmp_untold_ = false;
      tell(lost_jmp_frame_, WordRole::kStart, lost_jmp_, address_of(lost_jmp_));
      start_ = memory_.base() + address_of(lost_jmp_);
      return;
    }
    tell_lost_jmp();
    const bool after_read_in =
        blocks_ == 0 && (phase_ == Phase::kBlockA || phase_ == Phase::kBlockB);
    if (phase_ == Phase::kEnded || after_read_in) {
      first_program_ends();
      if (jmp_frame_doubled()) return;
      // A read-in tape ends with its jmp; what follows a jmp that no block
      // follows is not part of the program.
      const std::uint64_t after = 3 * (counts_.words - words_at_jmp_) + have_;
      if (counts_.words == words_at_jmp_) after_jmp_frame_ = word_frame_;
      if (after > 0) {
        report({.kind = FaultKind::kAfterEnd,
                .frame = after_jmp_frame_,
                .part_kind = blocks_ == 0 ? PartKind::kReadIn : PartKind::kBlock,
                .part = blocks_,
                .count = after});
      }
      return;
    }
    end_skip();
    ProgramFault cut{.kind = FaultKind::kCutShort, .frame = end, .word = have_};
    switch (phase_) {
      case Phase::kReadInDio:
      case Phase::kReadInData:
      case Phase::kReadInHeld:
        cut.part_kind = PartKind::kReadIn;
        cut.count = part_.words;
        finish_part(false);
        break;
      case Phase::kBlockData:
      case Phase::kBlockChecksum:
        tell_block_words({}, 3);
        cut.part_kind = PartKind::kBlock;
        cut.part = part_.number;
        cut.count = part_.words;
        cut.expected = block_end_ - block_start_;
        finish_part(false);
        break;
      case Phase::kBlockA:
      case Phase::kBlockB:
      case Phase::kEnded:
      case Phase::kChecksumHeld:
      case Phase::kHeaderHeld:
        cut.part_kind = PartKind::kBlock;
        cut.part = blocks_ + 1;
        break;
    }
    report(cut);
  }

  // A tape that does not begin with leader may begin with junk: its frames
  // are held until leader (frames of 0, as punched) follows a frame with
  // bit 7. Read alone, junk has faults: then it is passed over in one
  // fault, and the tape is read from the leader on as if it began there.
  // Returns how many of the bytes it took.
  std::size_t probe(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned char frame = bytes[i];
      if (!probe_binary_ && (frame & kBinaryFrame) == 0 && probe_size_ + 1 >= kLeaderFrames) {
        end_probe(false);  // the tape begins with leader
        return i;
      }
      probe_binary_ = probe_binary_ || (frame & kBinaryFrame) != 0;
      scratch_->probe.at(probe_size_++) = frame;
      if ((frame & kBinaryFrame) != 0 && starts_in_step(frame)) {
        end_probe(false);
        return i + 1;
      }
      probe_zeros_ = frame == 0 ? probe_zeros_ + 1 : 0;
      if (probe_binary_ && probe_zeros_ == kLeaderFrames) {
        end_probe(true);
        return i + 1;
      }
      if (probe_size_ == kProbeFrames) {
        end_probe(false);
        return i + 1;
      }
    }
    return size;
  }

  // A tape whose first and third words may stand where a read-in pair's
  // dio must is no junk; nor one whose first word is no whole word.
  bool starts_in_step(unsigned char frame) {
    probe_word_ = (probe_word_ << 6) | (frame & kFrameBits);
    if (++probe_frames_ % 3 != 0) return false;
    const std::uint32_t word = probe_word_ & kWordMask;
    const bool may_begin = is_read_in_dio(word) || is_jmp(word);
    if (probe_frames_ == 3) probe_first_in_step_ = may_begin;
    return probe_frames_ == 9 && probe_first_in_step_ && may_begin;
  }

  // The words of what may be junk, passed over or read in step.
  struct JunkCount final : ProgramListener {
    bool wants_words() const override { return true; }
    void word(std::uint64_t /*frame*/, WordRole role, std::uint32_t /*word*/,
              std::uint32_t /*address*/) override {
      const bool over = role == WordRole::kPassedOver || role == WordRole::kAfterEnd;
      (over ? passed_over : in_step) += 1;
    }
    std::uint64_t passed_over = 0;
    std::uint64_t in_step = 0;
  };

  void end_probe(bool at_leader) {
    probing_ = false;
    const unsigned char* held = scratch_->probe.data();
    const std::size_t junk = at_leader ? probe_size_ - kLeaderFrames : 0;
    if (junk > 0) {
      JunkCount seen;
      ProgramReading alone(seen, field_, words_loop_);
      alone.probing_ = false;
      alone.write(held, junk);
      alone.close();
      // Junk reads mostly as faults: words passed over, or a fault for
      // every few words read as pairs, where a tape has long runs of them.
      // A damaged read-in part that reaches its jmp with more words in
      // step than passed over is a part, faults and all, not junk.
      const std::uint64_t faults = alone.counts().faults;
      const bool ends_as_read_in = alone.start().has_value();
      const bool junky = faults > 0 && (seen.passed_over > seen.in_step ||
                                        (!ends_as_read_in && 4 * faults > seen.in_step));
      if (junky && pass_over_junk(held, junk)) {
        read(held + junk, kLeaderFrames);
        return;
      }
    }
    read(held, probe_size_);
  }

  // The junk's words, passed over, told of once the tape's first part
  // begins; its frames that make no whole word are stray. Returns whether
  // it had a whole word, or nothing is passed over.
  bool pass_over_junk(const unsigned char* frames, std::size_t size) {
    std::uint32_t binary = 0;
    for (std::size_t i = 0; i < size; ++i) binary += (frames[i] & kBinaryFrame) != 0 ? 1 : 0;
    if (binary < 3) return false;
    const std::uint64_t base = counts_.input_frames;
    counts_.input_frames += size;
    std::uint32_t word = 0;
    std::uint32_t have = 0;
    std::uint64_t first = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if ((frames[i] & kBinaryFrame) == 0) {
        ++counts_.skipped_frames;
        continue;
      }
      if (have == 0) first = base + i;
      word = (word << 6) | (frames[i] & kFrameBits);
      if (++have < 3) continue;
      ++counts_.words;
      tell(first, WordRole::kPassedOver, word, 0);
      count_skipped(word, first);
      word = 0;
      have = 0;
    }
    counts_.stray_frames += have;
    realigned_ = true;
    in_step_untold_ = true;
    return true;
  }

  // What is held when the tape ends is settled with what there is, and
  // the pairs not yet told of are.
  void settle_all() {
    while (phase_ == Phase::kChecksumHeld || phase_ == Phase::kReadInHeld ||
           phase_ == Phase::kHeaderHeld) {
      if (phase_ == Phase::kChecksumHeld) settle_checksum(true);
      if (phase_ == Phase::kReadInHeld) settle_read_in(true);
      if (phase_ == Phase::kHeaderHeld) header_in_step();
    }
    tell_pair();
    // A dio whose word the tape ends before.
    if (phase_ == Phase::kReadInData)
      tell(pair_.dio_frames[0], WordRole::kReadInDio, pair_.dio, address_of(pair_.dio));
  }

 public:
  std::optional<std::uint32_t> start() const { return start_; }
  std::optional<std::uint32_t> known_start() const { return closed_ ? first_start_ : std::nullopt; }
  const ProgramMemory& memory() const { return memory_; }
  ProgramCounts counts() const {
    ProgramCounts counts = counts_;
    counts.partial_word_frames = have_;
    // Frames held after a checksum, or after the word held where a dio
    // must stand, are of words not yet read.
    if (phase_ == Phase::kChecksumHeld) counts.partial_word_frames += held_size_ - 3;
    if (phase_ == Phase::kReadInHeld) counts.partial_word_frames += held_size_ - held_dio_ - 3;
    if (phase_ == Phase::kHeaderHeld)
      counts.partial_word_frames += header_size_ - 3 * header_words_;
    return counts;
  }

 private:
  // A read-in pair, where its words were read, and what its store changed.
  struct Undo {
    std::uint32_t address = 0;
    bool loaded = false;
    std::uint32_t word = 0;
    ProgramFault twice;
    ProgramPart part;
    std::uint64_t loaded_words = 0;
  };
  struct Pair {
    std::uint32_t dio = 0;
    std::uint32_t word = 0;
    std::array<std::uint64_t, 3> dio_frames{};
    std::array<std::uint64_t, 3> word_frames{};
    Undo undo;
  };

  enum class Phase : std::uint8_t {
    kReadInDio,      // a dio (or dac) of a pair, or the jmp that ends the read-in part
    kReadInData,     // the word a pair stores
    kBlockA,         // a block's "dio A", or the jmp that starts the program
    kBlockB,         // its "dio B"
    kBlockData,      // its words
    kBlockChecksum,  // its checksum
    kEnded,          // past the jmp that starts the program
    // A checksum that does not match, held with the frames after it until
    // they say whether the words went out of step in its block.
    kChecksumHeld,
    // A word where a pair's dio must stand, held with the pair before it
    // and the frames after it until they say whether the words went out of
    // step.
    kReadInHeld,
    // A block's start that is no dio A and dio B, held from its first word
    // until a block's sum says a frame of them was lost or doubled.
    kHeaderHeld,
  };

  // One whole word, with the frame its first frame was on.
  void take(std::uint32_t word, std::uint64_t frame) {
    if (counts_.words == words_at_jmp_ + 1) after_jmp_frame_ = frame;
    tell_lost_jmp();
    switch (phase_) {
      case Phase::kReadInDio:
        if (!part_started_) begin_part(PartKind::kReadIn, 0, frame);
        if (is_read_in_dio(word)) {
          // The pairs before it are told of two pairs on, or at the jmp.
          end_skip();
          pair_.dio = word;
          pair_.dio_frames = word_frames_;
          pair_address_ = address_of(word);
          phase_ = Phase::kReadInData;
        } else if (is_jmp(word) && (skipped_ > 0 || jmp_as_read_)) {
          jmp_as_read_ = false;
          tell_pair();
          end_skip();
          tell(frame, WordRole::kReadInJmp, word, address_of(word));
          part_.jump = memory_.base() + address_of(word);
          start_ = part_.jump;
          part_end_ = frame + 3;
          finish_part(true);
          jumped(word);
          read_in_ended_ = true;
          phase_ = Phase::kBlockA;
        } else if (skipped_ == 0) {
          // A jmp too: what follows says whether it is the jmp (blank tape),
          // or a word of the pairs a frame on or back.
          hold_read_in(word);
        } else {
          skip(word, frame);
        }
        return;
      case Phase::kReadInData:
        // Told of once the next word says the pair was read in step.
        pair_.word = word;
        pair_.word_frames = word_frames_;
        pair_.undo = {
            pair_address_, memory_.loaded(pair_address_), memory_.word(pair_address_), twice_,
            part_,         counts_.loaded_words};
        if (untold_count_ == untold_.size()) tell_oldest_pair();
        untold_.at(untold_count_++) = pair_;
        store(pair_address_, word, frame);
        part_end_ = frame + 3;
        phase_ = Phase::kReadInDio;
        return;
      case Phase::kReadInHeld:
      case Phase::kHeaderHeld: return;  // binary_frame() holds every frame
      case Phase::kBlockA: take_block_a(word, frame); return;
      case Phase::kBlockB: take_block_b(word, frame); return;
      case Phase::kBlockData: block_word(word, frame); return;
      case Phase::kBlockChecksum: check_block(word, frame); return;
      case Phase::kEnded: take_after_end(word, frame); return;
      case Phase::kChecksumHeld: return;  // binary_frame() holds every frame
    }
  }

  // A block's dio A, or the jmp that starts the program.
  void take_block_a(std::uint32_t word, std::uint64_t frame) {
    // Another tape's read-in part may begin after leader, once the read-in
    // part's jmp is read.
    if (read_in_ended_) program_may_begin_ = leader_before_;
    read_in_ended_ = false;
    if (is_dio(word)) {
      block_start_ = address_of(word);
      block_start_frame_ = frame;
      header_word_ = word;
      header_frames_ = word_frames_;
      phase_ = Phase::kBlockB;
    } else if (may_hold_header()) {
      // A jmp too: dio A with its first frame lost reads as one (32 60 00
      // as 60 00 32). Blank tape after it, or the end, lets it go.
      hold_header({word}, {&word_frames_});
    } else if (is_jmp(word) && skipped_ > 0) {
      // Among words passed over, a jmp is as likely a data word of a
      // block whose start was damaged: it ends the tape only if it is
      // the tape's last word.
      // What it is is told once the next word, or the end, says.
      count_skipped(word, frame);
      lost_jmp_ = word;
      lost_jmp_frame_ = frame;
      lost_jmp_words_ = counts_.words;
      lost_jmp_untold_ = true;
    } else if (is_jmp(word)) {
      end_skip();
      tell(frame, WordRole::kStart, word, address_of(word));
      start_ = memory_.base() + address_of(word);
      first_program_ends();
      jumped(word);
      phase_ = Phase::kEnded;
    } else {
      skip(word, frame);
    }
  }

  // A block's dio B; or, after a read-in part's jmp or the program's, the
  // word of a pair that begins another tape's read-in part.
  void take_block_b(std::uint32_t word, std::uint64_t frame) {
    if (is_dio(word) && address_of(word) > block_start_) {
      if (from_end_) begin_program();
      end_skip();
      program_may_begin_ = false;
      begin_part(PartKind::kBlock, ++blocks_, block_start_frame_);
      runs_ = 0;
      block_end_ = address_of(word);
      dio_b_ = word;
      dio_b_frames_ = word_frames_;
      sum_ = header_word_ + word;
      next_address_ = block_start_;
      keep_what_block_covers();
      phase_ = Phase::kBlockData;
      return;
    }
    if (program_may_begin_ && !is_dio(word)) {
      begin_read_in(word, frame);
      return;
    }
    if (may_hold_header() && (!is_dio(word) || address_of(word) <= block_start_)) {
      hold_header({header_word_, word}, {&header_frames_, &word_frames_});
      return;
    }
    if (from_end_) {
      // Not another program after all: words after the end.
      from_end_ = false;
      program_may_begin_ = false;
      tell(block_start_frame_, WordRole::kAfterEnd, header_word_, 0);
      phase_ = Phase::kEnded;
      take(word, frame);
      return;
    }
    if (is_dio(word)) {
      // B <= A: a block of no words. Its dio A is passed over, and its
      // dio B may yet start the next block.
      if (skipped_ == 0) {
        report({.kind = FaultKind::kEmptyBlock,
                .frame = frame,
                .part_kind = PartKind::kBlock,
                .part = blocks_ + 1,
                .word = word,
                .expected = header_word_});
        skip_reported_ = true;
      }
      skip(header_word_, block_start_frame_);
      block_start_ = address_of(word);
      block_start_frame_ = frame;
      header_word_ = word;
      return;
    }
    // A lone dio: it and this word are passed over, and this word may
    // yet be the jmp.
    skip(header_word_, block_start_frame_);
    phase_ = Phase::kBlockA;
    take(word, frame);
  }

  // A block that loads over words loaded before keeps them, so that read
  // again, as out of step, it can give them back.
  void keep_what_block_covers() {
    covered_kept_ = false;
    if (program_ != 0) return;
    for (std::uint32_t a = block_start_; a < block_end_; a = (a / 64 + 1) * 64) {
      if (memory_.loaded_.at(a / 64) == 0) continue;
      scratch_->covered_loaded = memory_.loaded_;
      std::copy(memory_.words_.begin() + block_start_, memory_.words_.begin() + block_end_,
                scratch_->covered_words.begin() + block_start_);
      covered_kept_ = true;
      return;
    }
  }

  // Where words are in step, a block's start that is not a dio A and a
  // dio B above it may have lost a frame or have one doubled.
  bool may_hold_header() const {
    return header_holds_ && skipped_ == 0 && !from_end_ && !program_may_begin_;
  }

  void hold_header(std::initializer_list<std::uint32_t> words,
                   std::initializer_list<const std::array<std::uint64_t, 3>*> frames) {
    header_size_ = 0;
    header_sums_ = {};
    header_words_ = words.size();
    const auto* at = frames.begin();
    for (const std::uint32_t word : words) {
      for (unsigned k = 0; k < 3; ++k) {
        scratch_->header_bits.at(header_size_) =
            static_cast<unsigned char>((word >> (6 * (2 - k))) & kFrameBits);
        scratch_->header_frames.at(header_size_++) = (**at).at(k);
      }
      ++at;
    }
    phase_ = Phase::kHeaderHeld;
  }

  void hold_header_frame(unsigned char frame, std::uint64_t at) {
    scratch_->header_bits.at(header_size_) = static_cast<unsigned char>(frame & kFrameBits);
    scratch_->header_frames.at(header_size_) = at;
    if (scan_header(header_size_++)) return;
    if (header_size_ == kHeaderFrames) header_in_step();
  }

  // The frame held at i ends a word at each slip's alignment: as the
  // block's checksum, after the m words before it, it may say which dio
  // lost a frame or has one doubled. Returns whether it did, and the block
  // was read.
  bool scan_header(std::size_t i) {
    for (const Slip slip : {Slip::kMissing, Slip::kDoubled}) {
      const std::size_t data = slip == Slip::kMissing ? 5 : 7;
      if (i < data + 2 || (i - data - 2) % 3 != 0) continue;
      const std::size_t word_at = i - 2;
      const auto m = static_cast<std::uint32_t>((word_at - data) / 3);
      const unsigned char* f = scratch_->header_bits.data();
      const std::uint32_t word =
          (std::uint32_t{f[word_at]} << 12) | (std::uint32_t{f[word_at + 1]} << 6) | f[word_at + 2];
      std::uint64_t& prefix = header_sums_.at(slip == Slip::kMissing ? 0 : 1);
      if (m >= 1 && m < kFieldWords) {
        if (const HeaderSlip found = find_header_slip(f, slip, m, prefix, word); found.found) {
          mend_header(slip, found);
          return true;
        }
      }
      prefix = (prefix + word) % kWordMask;
    }
    return false;
  }

  // The block read again from its dio words as punched: one fault says
  // where the frame went, before the block.
  void mend_header(Slip slip, const HeaderSlip& found) {
    const std::size_t first = found.word == 0 ? 0 : 3;
    const std::size_t data = slip == Slip::kMissing ? 5 : 7;
    const std::uint64_t* at = scratch_->header_frames.data();
    const std::uint64_t frame = slip == Slip::kDoubled || found.place == 0
                                    ? at[first + found.place]
                                    : at[first + found.place - 1] + 1;
    report({.kind = slip == Slip::kMissing ? FaultKind::kFrameMissing : FaultKind::kFrameDoubled,
            .frame = frame,
            .part_kind = PartKind::kBlock,
            .part = blocks_ + 1,
            .word = found.word == 0 ? found.dio_a : found.dio_b});
    (slip == Slip::kMissing ? counts_.missing_frames : counts_.stray_frames) += 1;
    counts_.words -= header_words_;
    phase_ = Phase::kBlockA;
    header_holds_ = false;
    word_frames_ = {at[0], at[1], at[2]};
    ++counts_.words;
    take(found.dio_a, at[0]);
    word_frames_ = {at[data - 3], at[data - 2], at[data - 1]};
    ++counts_.words;
    take(found.dio_b, at[data - 3]);
    replay_header(data);
    header_holds_ = true;
  }

  // Nothing found: the words held are read as they were, a word at a time.
  void header_in_step() {
    counts_.words -= header_words_;
    phase_ = Phase::kBlockA;
    header_holds_ = false;
    replay_header(0);
    header_holds_ = true;
  }

  void replay_header(std::size_t from) {
    const std::size_t size = header_size_;
    header_size_ = 0;
    for (std::size_t k = from; k < size; ++k) {
      binary_frame(static_cast<unsigned char>(kBinaryFrame | scratch_->header_bits.at(k)),
                   scratch_->header_frames.at(k));
    }
  }

  // After the program's jmp, a dio may begin another program on the tape:
  // the next word says whether.
  void take_after_end(std::uint32_t word, std::uint64_t frame) {
    if (!is_read_in_dio(word) || !leader_before_) {
      tell(frame, WordRole::kAfterEnd, word, 0);
      return;
    }
    header_word_ = word;
    block_start_ = address_of(word);
    block_start_frame_ = frame;
    from_end_ = true;
    program_may_begin_ = true;
    phase_ = Phase::kBlockB;
  }

  // The first program's start is the last jmp read when it ends.
  void first_program_ends() {
    if (program_ == 0 && !first_start_) first_start_ = start_;
  }

  // Another program begins on the tape: the words between its first and
  // the last program's jmp are after that program's end.
  void begin_program() {
    if (from_end_ && counts_.words > words_at_jmp_ + 2) {
      report({.kind = FaultKind::kAfterEnd,
              .frame = after_jmp_frame_,
              .part_kind = PartKind::kBlock,
              .part = blocks_,
              .count = 3 * (counts_.words - words_at_jmp_ - 2)});
    }
    from_end_ = false;
    ++program_;
    blocks_ = 0;
  }

  // The dio held and this word are the first pair of another tape's
  // read-in part; what the tape read so far runs no further, so the
  // program it reads starts at the last jmp.
  void begin_read_in(std::uint32_t word, std::uint64_t frame) {
    if (blocks_ == 0) first_program_ends();
    begin_program();
    program_may_begin_ = false;
    begin_part(PartKind::kReadIn, 0, block_start_frame_);
    pair_.dio = header_word_;
    pair_.dio_frames = {block_start_frame_, block_start_frame_ + 1, block_start_frame_ + 2};
    pair_address_ = address_of(header_word_);
    phase_ = Phase::kReadInData;
    take(word, frame);
  }

  // A frame with bit 7, at frame: a third of a word, or held.
  void binary_frame(unsigned char frame, std::uint64_t at) {
    if (have_ == 0) leader_before_ = blank_run_ >= kLeaderFrames;
    blank_run_ = 0;
    if (in_step_untold_) {
      in_step_untold_ = false;
      in_step_frame_ = at;
    }
    if (phase_ == Phase::kChecksumHeld || phase_ == Phase::kReadInHeld) {
      hold(frame, at);
      return;
    }
    if (phase_ == Phase::kHeaderHeld) {
      hold_header_frame(frame, at);
      return;
    }
    if (have_ == 0) word_frame_ = at;
    if (have_ == 0) last_frame_before_ = last_frame_;
    last_frame_ = frame & kFrameBits;
    word_frames_[have_] = at;
    word_ = (word_ << 6) | (frame & kFrameBits);
    if (++have_ == 3) {
      have_ = 0;
      ++counts_.words;
      take(word_ & kWordMask, word_frame_);
      word_ = 0;
    }
  }

  // Words after a jmp are not the program's, unless blocks follow the
  // read-in part's.
  void jumped(std::uint32_t jmp) {
    words_at_jmp_ = counts_.words;
    jmp_ = jmp;
    jmp_frames_ = word_frames_;
  }

  // One frame after the jmp that ends the program, and then nothing or
  // blank tape: where two frames side by side among the jmp's and that
  // one are alike, one of them was doubled. Taken out, the jmp may read
  // otherwise than it stands, and then where the program starts is in
  // doubt.
  bool jmp_frame_doubled() {
    if (have_ != 1 || program_ != 0 || counts_.words != words_at_jmp_ ||
        word_frame_ != jmp_frames_[2] + 1)
      return false;
    const DoubledJmp doubled = doubled_jmp({(jmp_ >> 12) & kFrameBits, (jmp_ >> 6) & kFrameBits,
                                            jmp_ & kFrameBits, word_ & kFrameBits});
    if (!doubled.found) return false;
    report({.kind = FaultKind::kFrameDoubled,
            .frame = jmp_frames_.at(doubled.place),
            .part_kind = blocks_ == 0 ? PartKind::kReadIn : PartKind::kBlock,
            .part = blocks_,
            .word = doubled.jmp});
    ++counts_.stray_frames;
    have_ = 0;
    word_ = 0;
    if (!doubled.alike || doubled.jmp != jmp_) {
      if (doubled.alike) start_ = memory_.base() + address_of(doubled.jmp);
      first_start_.reset();
    }
    return true;
  }

  // The words of a block while whole words lie ahead, by the kernel's loop:
  // where a long block spends its time. Returns how many bytes it took, a
  // multiple of 3 that ends before the first word with a frame without bit 7.
  std::size_t block_words(const unsigned char* bytes, std::size_t size, std::uint64_t frame) {
    const std::uint32_t first = next_address_;
    const auto words = static_cast<std::uint32_t>(
        words_loop_(bytes, size, block_target() + first,
                    std::min<std::size_t>(size / 3, block_end_ - first), sum_));
    if (words == 0) return 0;
    // What the frame-at-a-time path notes of each word, as it stands after
    // the last of these: the resynchronisation reads it.
    const std::size_t end = 3 * std::size_t{words};
    leader_before_ = words == 1 && blank_run_ >= kLeaderFrames;
    blank_run_ = 0;
    if (in_step_untold_) {
      in_step_untold_ = false;
      in_step_frame_ = frame;
    }
    last_frame_before_ = words > 1 ? bytes[end - 4] & kFrameBits : last_frame_;
    last_frame_ = bytes[end - 1] & kFrameBits;
    word_frame_ = frame + end - 3;
    word_frames_ = {word_frame_, word_frame_ + 1, word_frame_ + 2};
    note_word_frame(frame, words);
    if (const std::uint32_t again = program_ == 0 ? mark_loaded(first, words) : 0; again > 0) {
      if (twice_.count == 0) {
        twice_.word = memory_.base() + first_loaded_again_;
        twice_.frame = frame + 3 * std::uint64_t{first_loaded_again_ - first};
      }
      twice_.count += again;
    }
    next_address_ += words;
    part_.words += words;
    counts_.words += words;
    counts_.loaded_words += words;
    if (next_address_ == block_end_) phase_ = Phase::kBlockChecksum;
    return 3 * static_cast<std::size_t>(words);
  }

  // Marks count addresses from first as loaded, 64 at a time; returns how
  // many were loaded already, the first of them in first_loaded_again_.
  std::uint32_t mark_loaded(std::uint32_t first, std::uint32_t count) {
    std::uint32_t again = 0;
    const std::uint32_t end = first + count;
    for (std::uint32_t at = first; at < end;) {
      const std::uint32_t bit = at % 64;
      const std::uint32_t take = std::min(64 - bit, end - at);
      const std::uint64_t mask = (take == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << take) - 1))
                                 << bit;
      std::uint64_t& bits = memory_.loaded_[at / 64];
      if (const std::uint64_t both = bits & mask; both != 0) {
        if (again == 0)
          first_loaded_again_ = at - bit + static_cast<std::uint32_t>(std::countr_zero(both));
        again += static_cast<std::uint32_t>(std::popcount(both));
      }
      bits |= mask;
      at += take;
    }
    return again;
  }

  // Blank frames say where words begin again: leader inside a block is
  // where the tape was cut and another spliced on, and a word begun before
  // blank frames among words passed over is out of step with the tape's
  // words, which begin after them.
  void blank_frame(std::uint64_t at) {
    // A block's start held goes no further than blank tape; nor does the
    // read-in part's jmp, whose frames before it say what it is, and
    // leader after which may begin another tape.
    if (phase_ == Phase::kHeaderHeld) header_in_step();
    if (phase_ == Phase::kReadInHeld && is_jmp(held_word(held_dio_))) settle_read_in(false);
    if (blank_run_++ == 0) blank_start_ = at;
    const bool in_block = phase_ == Phase::kBlockData || phase_ == Phase::kBlockChecksum;
    if (in_block && blank_run_ == kLeaderFrames) {
      spliced();
    } else if (have_ == 1 && skipped_ == 0 && phase_ == Phase::kBlockA && blocks_ > 0 &&
               word_ == last_frame_before_) {
      // One frame after a block, the same as the block's last, then blank
      // tape: the last frame doubled.
      report({.kind = FaultKind::kFrameDoubled,
              .frame = word_frames_[0] - 1,
              .part_kind = PartKind::kBlock,
              .part = blocks_,
              .word = part_.checksum_punched});
      ++counts_.stray_frames;
      have_ = 0;
      word_ = 0;
    } else if (have_ > 0 && skipped_ > 0 &&
               (phase_ == Phase::kBlockA || phase_ == Phase::kBlockB)) {
      counts_.stray_frames += have_;
      have_ = 0;
      word_ = 0;
      if (phase_ == Phase::kBlockB) {
        skip(header_word_, block_start_frame_);
        phase_ = Phase::kBlockA;
      }
      realigned_ = true;
      in_step_untold_ = true;
    }
  }

  // The block ends where the leader of another tape begins: what it read
  // is a part cut short, and the next tape's read-in part or blocks are
  // another program's.
  void spliced() {
    tell_block_words({}, 3);
    const ProgramFault fault{.kind = FaultKind::kSpliced,
                             .frame = blank_start_,
                             .part_kind = PartKind::kBlock,
                             .part = part_.number,
                             .word = have_,
                             .expected = block_end_ - block_start_,
                             .count = part_.words};
    counts_.stray_frames += have_;
    have_ = 0;
    word_ = 0;
    part_end_ = blank_start_;
    finish_part(false, true);
    report(fault);
    words_at_jmp_ = counts_.words;
    from_end_ = true;
    program_may_begin_ = true;
    read_in_ended_ = false;
    phase_ = Phase::kBlockA;
  }

  // A block's words are told of at its checksum, once it is known whether
  // they were read in step.
  // Where a block's words go: memory, for the first program on the tape.
  std::uint32_t* block_target() {
    return program_ == 0 ? memory_.words_.data() : scratch_->words.data();
  }

  void block_word(std::uint32_t word, std::uint64_t frame) {
    note_word_frame(frame, 1);
    sum_ += word;
    if (program_ == 0 && memory_.loaded(next_address_)) loaded_twice(next_address_, frame);
    if (program_ == 0) memory_.load(next_address_, word);
    block_target()[next_address_++] = word & kWordMask;
    ++part_.words;
    ++counts_.loaded_words;
    if (next_address_ == block_end_) phase_ = Phase::kBlockChecksum;
  }

  void finish_block(std::uint32_t checksum, std::uint64_t frame) {
    tell_block_words({}, 3);
    tell(frame, WordRole::kChecksum, checksum, 0);
    part_.checksum_punched = checksum;
    part_.checksum_computed = ones_complement(sum_);
    part_.checksum_frame = frame;
    part_end_ = frame + 3;
    finish_part(true);
    phase_ = Phase::kBlockA;
  }

  // Where a block's words were read: the first frame of each run of words
  // with no frame between them, from which a word's place on the tape is
  // found again when its block went out of step.
  void note_word_frame(std::uint64_t frame, std::uint32_t words) {
    if (runs_ == 0 || frame != run_end_) scratch_->run_starts[runs_++] = {part_.words, frame};
    run_end_ = frame + 3 * std::uint64_t{words};
  }

  // The tape's frame where frame i of the block's data words was read, or
  // past them, of the checksum word and the frames held after it. A frame
  // inside a word with blank frames in it is taken to follow the word's
  // first.
  std::uint64_t data_frame(std::size_t i) const {
    const std::size_t data = std::size_t{3} * part_.words;
    if (i >= data) return held_frames_[i - data];
    const auto word = static_cast<std::uint32_t>(i / 3);
    std::size_t low = 0;
    std::size_t high = runs_;
    while (high - low > 1) {
      const std::size_t middle = (low + high) / 2;
      (scratch_->run_starts[middle].word <= word ? low : high) = middle;
    }
    const WordRun& run = scratch_->run_starts[low];
    return run.frame + 3 * std::uint64_t{word - run.word} + i % 3;
  }

  // A checksum that does not match is held, with the frames after it,
  // until they say whether the words went out of step in its block.
  // So is one that matches but has blank frames inside it: it may have
  // taken the first frame of the next block's dio A, after the blank
  // frames between them, for its own lost last frame.
  void check_block(std::uint32_t checksum, std::uint64_t frame) {
    const bool whole = word_frames_[2] == word_frames_[0] + 2;
    if (checksum == ones_complement(sum_) && whole) {
      finish_block(checksum, frame);
      return;
    }
    held_size_ = 0;
    for (unsigned k = 0; k < 3; ++k) {
      held_bits_[k] = static_cast<unsigned char>((checksum >> (6 * (2 - k))) & kFrameBits);
      held_frames_[k] = word_frames_[k];
    }
    held_size_ = 3;
    phase_ = Phase::kChecksumHeld;
  }

  void hold(unsigned char frame, std::uint64_t at) {
    held_bits_[held_size_] = static_cast<unsigned char>(frame & kFrameBits);
    held_frames_[held_size_++] = at;
    if (phase_ == Phase::kChecksumHeld && held_size_ == kChecksumHeldFrames) settle_checksum(false);
    if (phase_ == Phase::kReadInHeld && held_size_ == kHeldFrames) settle_read_in(false);
  }

  std::uint32_t held_word(std::size_t at) const {
    return (std::uint32_t{held_bits_[at]} << 12) | (std::uint32_t{held_bits_[at + 1]} << 6) |
           held_bits_[at + 2];
  }

  // Whether the words from held frame at on are in step: a block's dio A
  // and dio B, or the jmp that ends the tape or that another program
  // follows.
  bool in_step_from(std::size_t at, bool at_close) const {
    if (held_size_ < at + 3) return false;
    const std::uint32_t first = held_word(at);
    if (is_jmp(first)) {
      if (held_size_ == at + 3) return at_close;
      return held_size_ >= at + 6 && is_read_in_dio(held_word(at + 3));
    }
    if (held_size_ < at + 6) return false;
    const std::uint32_t second = held_word(at + 3);
    return is_dio(first) && is_dio(second) && address_of(second) > address_of(first);
  }

  HeldBlock held_block() {
    return {.dio_a = header_word_,
            .dio_b = dio_b_,
            .words = block_target() + block_start_,
            .size = block_end_ - block_start_,
            .after = held_bits_.data(),
            .after_size = held_size_};
  }

  // The words after the checksum say which it was: in step, the checksum
  // (or a word) is wrong; a frame on or back, a frame was lost or doubled
  // in the block, which the block's sum finds.
  //
  // The next block's dio A and dio B begin alike (32), so a frame on or
  // back from them may read as a dio A and a dio B as well: where the
  // checksum does not match and the block's sum finds a frame lost or
  // doubled whose words are in step after it, that is taken over the
  // words read as they stand.
  void settle_checksum(bool at_close) {
    const bool in_step = in_step_from(3, at_close);
    const bool matches = held_checksum() == ones_complement(sum_);
    const bool missing = (!in_step || !matches) && in_step_from(2, at_close);
    const bool doubled = (!in_step || !matches) && in_step_from(4, at_close);
    const HeldBlock block = held_block();
    const SlipFound if_missing = missing ? find_slip(block, Slip::kMissing) : SlipFound{};
    const SlipFound if_doubled = doubled ? find_slip(block, Slip::kDoubled) : SlipFound{};
    if (if_missing.found && (!if_doubled.found || !doubled)) {
      mend_slip(Slip::kMissing, if_missing);
      return;
    }
    if (if_doubled.found) {
      mend_slip(Slip::kDoubled, if_doubled);
      return;
    }
    // No frame in the block puts its sum right: its dio B may have made it
    // too long or short, before a frame lost somewhere unknown is named.
    if (!in_step) {
      if (hold_block_again()) return;
      if (missing || doubled) {
        mend_slip(missing ? Slip::kMissing : Slip::kDoubled, SlipFound{});
        return;
      }
    }
    phase_ = Phase::kBlockChecksum;
    finish_block(held_checksum(), held_frames_[0]);
    replay(3);
  }

  // Out of step after the checksum too: the block's dio B may have lost a
  // frame or have one doubled, which made it too long or short. Its loads
  // are undone (where it loaded nothing loaded before) and its frames held
  // from its dio A, to be read again as a block's start held; once for a
  // block, which read again is read as it was.
  bool hold_block_again() {
    // Cut short, its words read so far and a last word's frames.
    const bool cut = phase_ == Phase::kBlockData || phase_ == Phase::kBlockChecksum;
    const std::uint32_t n = cut ? part_.words : block_end_ - block_start_;
    if (!header_holds_ || (twice_.count > 0 && !covered_kept_) ||
        held_again_ == block_start_frame_ + 1 ||
        6 + 3 * std::size_t{n} + held_size_ > kHeaderFrames)
      return false;
    held_again_ = block_start_frame_ + 1;
    const std::uint32_t* words = block_target() + block_start_;
    counts_.loaded_words -= n;
    counts_.words -= n + (cut ? 2 : 3);
    --blocks_;
    header_size_ = 0;
    header_sums_ = {};
    header_words_ = 0;
    const auto put = [this](std::uint32_t bits, std::uint64_t at) {
      scratch_->header_bits.at(header_size_) = static_cast<unsigned char>(bits & kFrameBits);
      scratch_->header_frames.at(header_size_++) = at;
    };
    for (unsigned k = 0; k < 3; ++k) put(header_word_ >> (6 * (2 - k)), header_frames_.at(k));
    for (unsigned k = 0; k < 3; ++k) put(dio_b_ >> (6 * (2 - k)), dio_b_frames_.at(k));
    for (std::size_t i = 0; i < 3 * std::size_t{n}; ++i)
      put(words[i / 3] >> (6 * (2 - i % 3)), data_frame(i));
    for (std::size_t i = 0; i < held_size_; ++i) put(held_bits_.at(i), held_frames_.at(i));
    held_size_ = 0;
    for (std::uint32_t k = 0; cut && k < have_; ++k)
      put(word_ >> (6 * (have_ - 1 - k)), word_frames_.at(k));
    have_ = 0;
    word_ = 0;
    // Its words are held now: memory is as before it.
    if (program_ == 0 && covered_kept_) {
      memory_.loaded_ = scratch_->covered_loaded;
      std::copy(scratch_->covered_words.begin() + block_start_,
                scratch_->covered_words.begin() + block_start_ + n,
                memory_.words_.begin() + block_start_);
    } else if (program_ == 0) {
      for (std::uint32_t a = block_start_; a < block_start_ + n; ++a) {
        memory_.loaded_.at(a / 64) &= ~(std::uint64_t{1} << (a % 64));
        memory_.words_.at(a) = 0;
      }
    }
    twice_.count = 0;
    phase_ = Phase::kHeaderHeld;
    for (std::size_t i = 0; i < header_size_; ++i) {
      if (scan_header(i)) return true;
    }
    // Frames of it still to come go on being held.
    return true;
  }

  std::uint32_t held_checksum() const { return held_word(0); }

  // The block read again with the frame put in or taken out: its words
  // from the one hit on, its checksum, where it ends, and one fault that
  // says where the frame went; then the words after it, in step.
  void mend_slip(Slip slip, const SlipFound& found) {
    const HeldBlock block = held_block();
    const std::uint32_t n = block.size;
    const std::size_t shift = slip == Slip::kMissing ? 2 : 4;  // where the next word starts
    // The checksum begins a frame back or on, unless it is the word hit.
    const std::size_t checksum_at =
        3 * std::size_t{n} + (found.found && found.word == n ? 0 : shift - 3);
    std::uint32_t punched = word_after_slip(block, slip, n);
    if (found.found && found.word == n) {
      punched = found.value;
    } else if (found.found) {
      std::uint32_t* words = block_target() + block_start_;
      if (slip == Slip::kMissing) {
        for (std::uint32_t k = n - 1; k > found.word; --k)
          words[k] = word_after_slip(block, slip, k);
      } else {
        for (std::uint32_t k = found.word + 1; k < n; ++k)
          words[k] = word_after_slip(block, slip, k);
      }
      words[found.word] = found.value;
      sum_ = std::uint64_t{header_word_} + dio_b_;
      for (std::uint32_t k = 0; k < n; ++k) sum_ += words[k];
    }
    tell_block_words(found, shift);
    tell(data_frame(checksum_at), WordRole::kChecksum, punched, 0);
    part_.checksum_punched = punched;
    part_.checksum_computed = ones_complement(sum_);
    part_.checksum_frame = data_frame(checksum_at);
    part_end_ = data_frame(3 * std::size_t{n} + shift - 1) + 1;
    (slip == Slip::kMissing ? counts_.missing_frames : counts_.stray_frames) += 1;
    const ProgramFault fault{
        .kind = slip == Slip::kMissing ? FaultKind::kFrameMissing : FaultKind::kFrameDoubled,
        .frame = found.found ? slip_frame(slip, found) : data_frame(0),
        .part_kind = PartKind::kBlock,
        .part = part_.number,
        .word = found.found ? found.value : 0,
        .count = found.found ? found.last - found.word : n};
    slipped_ = true;
    finish_part(true);
    slipped_ = false;
    report(fault);
    phase_ = Phase::kBlockA;
    replay(shift);
  }

  // Where the frame went: a doubled one is the first of the two alike; a
  // missing one belongs just after the frame before it in its word, or,
  // the word's first, just before the word.
  std::uint64_t slip_frame(Slip slip, const SlipFound& found) const {
    if (found.place == kDoubledBefore) {
      return found.word == 0 ? dio_b_frames_[2] : data_frame(3 * std::size_t{found.word} - 1);
    }
    const std::size_t at = 3 * std::size_t{found.word} + found.place;
    if (slip == Slip::kDoubled || found.place == 0) return data_frame(at);
    return data_frame(at - 1) + 1;
  }

  // The block's dio words and the words read so far, for a listener told
  // of every word: the words after a slip found begin where the next word
  // starts (shift) less 3 frames on from where they were read.
  void tell_block_words(const SlipFound& found, std::size_t shift) {
    if (!words_wanted_) return;
    tell(block_start_frame_, WordRole::kBlockFirst, header_word_, block_start_);
    tell(dio_b_frames_[0], WordRole::kBlockEnd, dio_b_, block_end_);
    for (std::uint32_t k = 0; k < part_.words; ++k) {
      const std::size_t first =
          3 * std::size_t{k} + (found.found && k > found.word ? shift : 3) - 3;
      tell(data_frame(first), WordRole::kBlockWord, block_target()[block_start_ + k],
           block_start_ + k);
    }
  }

  // The held frames from at on, read as the tape's next.
  void replay(std::size_t at) {
    const std::size_t size = held_size_;
    const std::array<unsigned char, kHeldFrames> bits = held_bits_;
    const std::array<std::uint64_t, kHeldFrames> frames = held_frames_;
    held_size_ = 0;
    for (std::size_t k = at; k < size; ++k)
      binary_frame(static_cast<unsigned char>(kBinaryFrame | bits[k]), frames[k]);
  }

  // The pairs read last, now that the word after them is in step.
  void tell_pair() {
    while (untold_count_ > 0) tell_oldest_pair();
  }
  void tell_oldest_pair() {
    const Pair& pair = untold_[0];
    pair_before_ = true;
    pair_before_address_ = address_of(pair.dio);
    tell(pair.dio_frames[0], WordRole::kReadInDio, pair.dio, address_of(pair.dio));
    tell(pair.word_frames[0], WordRole::kReadInWord, pair.word, address_of(pair.dio));
    untold_[0] = untold_[1];
    --untold_count_;
  }

  // A word where a dio must stand after a pair: held, with the pair, until
  // three pairs after it (or the jmp) say where the words are in step.
  void hold_read_in(std::uint32_t held) {
    held_size_ = 0;
    for (std::size_t p = 0; p < untold_count_; ++p) {
      hold_word(untold_.at(p).dio, untold_.at(p).dio_frames);
      hold_word(untold_.at(p).word, untold_.at(p).word_frames);
    }
    hold_word(held, word_frames_);
    held_dio_ = held_size_ - 3;
    words_at_hold_ = counts_.words;
    phase_ = Phase::kReadInHeld;
  }

  // The tape ends inside the word where a pair's dio must stand: a frame
  // of the pairs before it may have been lost or doubled, where one put in
  // or taken out there makes the words after it end whole.
  void hold_read_in_end() {
    if (phase_ != Phase::kReadInDio || have_ == 0 || untold_count_ == 0 || skipped_ > 0) return;
    held_size_ = 0;
    for (std::size_t p = 0; p < untold_count_; ++p) {
      hold_word(untold_.at(p).dio, untold_.at(p).dio_frames);
      hold_word(untold_.at(p).word, untold_.at(p).word_frames);
    }
    const std::size_t e = held_size_;
    for (std::uint32_t k = 0; k < have_; ++k) {
      held_bits_.at(held_size_) =
          static_cast<unsigned char>((word_ >> (6 * (have_ - 1 - k))) & kFrameBits);
      held_frames_.at(held_size_++) = word_frames_.at(k);
    }
    bool found = false;
    for (std::size_t base = e; base > 0 && !found;) {
      base -= 6;
      found = (pairs_from(base + 5, true, true) && may_have_lost(base)) ||
              (pairs_from(base + 7, true, true) && may_have_doubled(base));
    }
    if (!found) {
      held_size_ = 0;
      return;
    }
    held_dio_ = e;
    // As if the word ended: the pairs mended are counted from it.
    words_at_hold_ = counts_.words + 1;
    have_ = 0;
    word_ = 0;
    phase_ = Phase::kReadInHeld;
  }

  void hold_word(std::uint32_t word, const std::array<std::uint64_t, 3>& frames) {
    for (unsigned k = 0; k < 3; ++k) {
      held_bits_[held_size_] = static_cast<unsigned char>((word >> (6 * (2 - k))) & kFrameBits);
      held_frames_[held_size_++] = frames.at(k);
    }
  }

  // Whether pairs begin at held frame at: a dio (or dac) there and every
  // 6 frames on, three of them, or up to a jmp; at the end of the tape,
  // as far as it goes.
  // A jmp at held frame at that frames with holes follow at once, with no
  // blank tape between: a read-in part's jmp ends the tape or is followed
  // by blank tape, so this is as likely a word a frame on or back.
  bool jmp_at(std::size_t at) const {
    return at + 3 < held_size_ && is_jmp(held_word(at)) &&
           held_frames_[at + 3] == held_frames_[at + 2] + 1;
  }

  // Whole, the tape must end there on a word's end, not inside one.
  bool pairs_from(std::size_t at, bool at_close, bool whole = false) const {
    for (std::size_t t = 0; t < 3; ++t, at += 6) {
      if (at + 3 > held_size_) return at_close && t > 0 && (!whole || at == held_size_);
      const std::uint32_t word = held_word(at);
      if (is_jmp(word)) return true;
      if (!is_read_in_dio(word)) return false;
    }
    return true;
  }

  // In step, the word held is one passed over; a frame back from the end
  // of one of the two pairs before it, a frame of that pair was lost, or
  // (five frames on) of the word held; a frame on, one of that pair was
  // doubled. (A pair with a frame doubled may yet read as a pair, its dio
  // a dio, so the frame may be two pairs back.)
  void settle_read_in(bool at_close) {
    const std::size_t e = held_dio_;
    if (is_jmp(held_word(e))) {
      settle_read_in_jmp(at_close);
      return;
    }
    if (mend_read_in_slip(at_close)) return;
    phase_ = Phase::kReadInDio;
    tell_pair();
    skip(held_word(e), held_frames_[e]);
    // Pairs in step only from the word after next: the word held is a
    // pair's dio damaged, and its word, which may read as a dio or dac
    // too, goes with it; its neighbours in step as they stand outweigh
    // any shift of frames.
    if (!pairs_from(e + 3, at_close) && pairs_from(e + 6, at_close)) {
      ++counts_.words;
      skip(held_word(e + 3), held_frames_[e + 3]);
      replay(e + 6);
      return;
    }
    replay(e + 3);
  }

  // Out of step at the word held, or in step only by chance: the frame
  // lost or doubled that puts the words after it in step, mended. Returns
  // whether one was.
  bool mend_read_in_slip(bool at_close) {
    const std::size_t e = held_dio_;
    const bool in_step = pairs_from(e + 3, at_close) || pairs_from(e + 6, at_close);
    // Near the end of the tape a few words read as pairs by chance; as they
    // stand they end inside a word, where a frame put in or taken out
    // before them may make them end whole.
    const bool ends_inside =
        in_step && at_close && !pairs_from(e + 3, true, true) && !pairs_from(e + 6, true, true);
    // So does a word of a pair a frame on or back as a jmp (000000 as 60 00
    // 00): in step only by a jmp just after the word held, with no blank
    // tape after it, a slip after which pairs are in step is taken.
    const bool by_jmp = in_step && !(pairs_from(e + 3, at_close) && !jmp_at(e + 3)) &&
                        !(pairs_from(e + 6, at_close) && !jmp_at(e + 6));
    if (in_step && !ends_inside && !by_jmp) return false;
    // At the end of the tape, a slip after which the words end whole is
    // taken before one after which they end inside a word.
    for (const bool whole : {true, false}) {
      if (!whole && (ends_inside || !at_close)) break;
      // Pairs in step after a slip outweigh a jmp just after it.
      for (const bool not_by_jmp : {true, false}) {
        if (!not_by_jmp && by_jmp) break;
        if (mend_likely_slip(at_close, whole, not_by_jmp)) return true;
      }
      if (!ends_inside && !by_jmp && mend_pair_before(e, at_close, whole, false, false))
        return true;
    }
    return false;
  }

  // A pair before the word held that may have had the slip, the word held
  // as the read-in part's jmp that lost a frame, or as a dio that did.
  bool mend_likely_slip(bool at_close, bool whole, bool not_by_jmp) {
    const std::size_t e = held_dio_;
    if (mend_pair_before(e, at_close, whole, true, not_by_jmp)) return true;
    // Two frames, then blank tape: not a dio with a frame lost.
    if (e + 3 <= held_size_ && held_frames_[e + 2] > held_frames_[e + 1] + 1) {
      mend_lost_jmp();
      return true;
    }
    if (pairs_from(e + 5, at_close, whole) && !(not_by_jmp && jmp_at(e + 5))) {
      mend_held_dio();
      return true;
    }
    return false;
  }

  // A pair before the held word at e whose frame lost or doubled puts the
  // words after it in step, the nearest first. Likely, a pair whose frames
  // could not have had the slip is passed for one further back that
  // could: a pair with a frame doubled may read as a pair, and a pair
  // after it as one too.
  bool mend_pair_before(std::size_t e, bool at_close, bool whole, bool likely, bool not_by_jmp) {
    for (std::size_t base = e; base > 0;) {
      base -= 6;
      if (pairs_from(base + 5, at_close, whole) && !(not_by_jmp && jmp_at(base + 5)) &&
          (!likely || may_have_lost(base))) {
        mend_pair(Slip::kMissing, base);
        return true;
      }
      if (pairs_from(base + 7, at_close, whole) && !(not_by_jmp && jmp_at(base + 7)) &&
          (!likely || may_have_doubled(base))) {
        mend_pair(Slip::kDoubled, base);
        return true;
      }
    }
    return false;
  }

  // Whether the held pair at base may have lost a frame: its dio read
  // whole where the run of pairs has it (the frame went from its word), or
  // made whole there with one frame put in.
  bool may_have_lost(std::size_t base) const {
    const std::uint32_t next = held_word(base + 5);
    const std::uint32_t read = held_word(base);
    // The pair before it is held too, or was told of.
    const bool before = base >= 6 || pair_before_;
    const std::uint32_t before_address =
        base >= 6 ? address_of(held_word(base - 6)) : pair_before_address_;
    const std::uint32_t after_before = (before_address + 1) & kAddressMask;
    const bool next_dio = is_read_in_dio(next);
    const std::uint32_t before_next = (address_of(next) + kAddressMask) & kAddressMask;
    // Whole, the frame went from its word, and the next pair's dio, a frame
    // back, is as this one: a dio after a dio, not a dac.
    if (is_read_in_dio(read) && ((before && address_of(read) == after_before) ||
                                 (next_dio && address_of(read) == before_next)))
      // Or the read-in part's jmp, followed by blank tape or the end: a jmp
      // among pairs, a frame back from them, may well read as one.
      return (next >> 12) == (read >> 12) || (is_jmp(next) && !jmp_at(base + 5));
    return (before && lost_from_dio(after_before, held_bits_[base], held_bits_[base + 1]) < 3) ||
           (next_dio && lost_from_dio(before_next, held_bits_[base], held_bits_[base + 1]) < 3);
  }
  // Whether the held pair at base may have a frame doubled: two frames
  // side by side alike, one of which taken out leaves a dio first.
  bool may_have_doubled(std::size_t base) const {
    std::array<unsigned, 7> r{};
    for (std::size_t k = 0; k < 7; ++k) r.at(k) = held_bits_[base + k];
    for (std::size_t k = 0; k < 7; ++k) {
      const bool alike = (k > 0 && r.at(k) == r.at(k - 1)) || (k < 6 && r.at(k) == r.at(k + 1));
      if (alike && is_read_in_dio(without(r, k, 0))) return true;
    }
    return false;
  }

  // Where the pair of a dio at address goes in the run of pairs: just
  // after the pair before it, or just before the next.
  bool in_run(std::uint32_t address, std::uint32_t next) const {
    return (pair_before_ && address == ((pair_before_address_ + 1) & kAddressMask)) ||
           (is_read_in_dio(next) && ((address + 1) & kAddressMask) == address_of(next));
  }
  std::uint32_t run_address(std::uint32_t next) const {
    return pair_before_ ? (pair_before_address_ + 1) & kAddressMask
                        : (address_of(next) + kAddressMask) & kAddressMask;
  }

  // The dio, one frame of it lost, where it goes in the run of pairs: its
  // two frames a and b, and the place of the lost one, or 3.
  static unsigned lost_from_dio(std::uint32_t address, unsigned a, unsigned b) {
    std::uint32_t dio = 0;
    return lost_from_dio(address, a, b, dio);
  }
  static unsigned lost_from_dio(std::uint32_t address, unsigned a, unsigned b, std::uint32_t& dio) {
    for (const std::uint32_t operation : {kDio, kDio | 010000, kDac, kDac | 010000}) {
      dio = operation | address;
      if (const unsigned place = missing_place(dio, a, b); place < 3) return place;
    }
    return 3;
  }

  // The pair before the word held, read again with a frame put in or taken
  // out: what its store did is undone, and it is stored again where it is
  // known; one fault says where the frame went.
  void mend_pair(Slip slip, std::size_t base) {
    // The pairs before it were in step; it and those after it are undone.
    for (std::size_t p = untold_count_; p > base / 6; --p) undo_pair(untold_.at(p - 1).undo);
    untold_count_ = base / 6;
    tell_pair();
    mend_base_ = base;
    const std::size_t next_at = base + (slip == Slip::kMissing ? 5 : 7);
    const std::uint32_t next = held_word(next_at);
    ProgramFault fault{
        .kind = slip == Slip::kMissing ? FaultKind::kFrameMissing : FaultKind::kFrameDoubled,
        .frame = mend_frame(0)};
    std::array<unsigned, 7> bits{};
    for (std::size_t k = 0; k < 7; ++k) bits.at(k) = held_bits_[base + k];
    if (slip == Slip::kMissing) {
      mend_missing_in_pair(bits, next, fault);
      ++counts_.missing_frames;
    } else {
      mend_doubled_in_pair(bits, next, fault);
      ++counts_.stray_frames;
    }
    report(fault);
    // The words held from the pair on are read again from next_at, but for
    // the pair's own two.
    counts_.words = words_at_hold_ - (held_dio_ - base) / 3 - 1 + 2;
    part_end_ = held_frames_[next_at - 1] + 1;
    phase_ = Phase::kReadInDio;
    replay(next_at);
  }

  // Frame k of the pair being mended, held.
  std::uint64_t mend_frame(std::size_t k) const { return held_frames_[mend_base_ + k]; }

  void mend_missing_in_pair(const std::array<unsigned, 7>& r, std::uint32_t next,
                            ProgramFault& fault) {
    const std::uint32_t read = word_of_frames(r[0], r[1], r[2]);
    if (in_run(address_of(read), next)) {
      // The dio is whole: the frame went from its word, which is not known.
      fault.frame = mend_frame(3);
      tell_pair_read(read, mend_frame(0), word_of_frames(r[3], r[4], 0), mend_frame(3), false);
      return;
    }
    std::uint32_t dio = 0;
    unsigned place = lost_from_dio(run_address(next), r[0], r[1], dio);
    // The run of pairs may go on at another address from this pair on; where
    // both the pair before and the next say where, and the frames fit
    // either, which it is is not known, and the pair loads nothing.
    bool known = true;
    if (pair_before_ && is_read_in_dio(next)) {
      std::uint32_t other = 0;
      const unsigned other_place =
          lost_from_dio((address_of(next) + kAddressMask) & kAddressMask, r[0], r[1], other);
      if (place == 3) {
        place = other_place;
        dio = other;
      } else if (other_place < 3 && other != dio) {
        known = false;
      }
    }
    if (place == 3) {
      tell_pair_read(read, mend_frame(0), word_of_frames(r[2], r[3], r[4]), mend_frame(2), false);
      return;
    }
    fault.frame = place == 0 ? mend_frame(0) : mend_frame(place - 1) + 1;
    fault.word = dio;
    tell_pair_read(dio, mend_frame(0), word_of_frames(r[2], r[3], r[4]), mend_frame(2), known);
  }

  void mend_doubled_in_pair(const std::array<unsigned, 7>& r, std::uint32_t next,
                            ProgramFault& fault) {
    std::size_t chosen = 7;
    for (std::size_t k = 0; k < 7; ++k) {
      const bool alike = (k > 0 && r.at(k) == r.at(k - 1)) || (k < 6 && r.at(k) == r.at(k + 1));
      if (!alike) continue;
      const std::uint32_t dio = without(r, k, 0);
      if (!is_read_in_dio(dio)) continue;
      if (chosen == 7) chosen = k;
      if (in_run(address_of(dio), next)) {
        chosen = k;
        break;
      }
    }
    if (chosen == 7) {
      tell_pair_read(word_of_frames(r[0], r[1], r[2]), mend_frame(0), 0, mend_frame(3), false);
      return;
    }
    const std::size_t first = chosen > 0 && r.at(chosen) == r.at(chosen - 1) ? chosen - 1 : chosen;
    fault.frame = mend_frame(first);
    fault.word = without(r, chosen, 3);
    tell_pair_read(without(r, chosen, 0), mend_frame(0), without(r, chosen, 3),
                   mend_frame(chosen <= 3 ? 4 : 3), true);
  }

  // The word of the three frames from frame from of seven with frame k
  // taken out.
  static std::uint32_t without(const std::array<unsigned, 7>& r, std::size_t k, std::size_t from) {
    std::array<unsigned, 6> rest{};
    for (std::size_t i = 0, n = 0; i < 7; ++i) {
      if (i != k) rest.at(n++) = r.at(i);
    }
    return word_of_frames(rest.at(from), rest.at(from + 1), rest.at(from + 2));
  }

  static std::uint32_t word_of_frames(unsigned a, unsigned b, unsigned c) {
    return (std::uint32_t{a} << 12) | (std::uint32_t{b} << 6) | c;
  }

  // The pair as it reads now: told of, and its word stored where stored.
  void tell_pair_read(std::uint32_t dio, std::uint64_t dio_frame, std::uint32_t word,
                      std::uint64_t word_frame, bool stored) {
    tell(dio_frame, stored ? WordRole::kReadInDio : WordRole::kPassedOver, dio,
         stored ? address_of(dio) : 0);
    tell(word_frame, stored ? WordRole::kReadInWord : WordRole::kPassedOver, word,
         stored ? address_of(dio) : 0);
    if (stored) {
      store(address_of(dio), word, word_frame);
      pair_before_ = true;
      pair_before_address_ = address_of(dio);
    }
  }

  // The word held is the dio of the next pair with a frame lost: the pair
  // before it stands, and the next pair is stored where it goes in the run.
  // Whether blank tape, or the end, follows held frame at.
  bool gap_after(std::size_t at) const {
    return at + 1 >= held_size_ || held_frames_[at + 1] > held_frames_[at] + 1;
  }

  // The read-in part's jmp held: followed by blank tape or the end, it is
  // the jmp; two of its frames before blank tape, it lost its third (as
  // the word held that is not a dio); one frame after it, then blank tape,
  // and two frames side by side alike, it has one doubled; followed at
  // once by frames with holes, it may be a word of the pairs a frame on or
  // back, where pairs are in step after a slip before it.
  void settle_read_in_jmp(bool at_close) {
    const std::size_t e = held_dio_;
    if (!gap_after(e) && gap_after(e + 1) && e + 3 <= held_size_) {
      mend_lost_jmp();
      return;
    }
    if (!gap_after(e + 2) && gap_after(e + 3) && mend_doubled_jmp()) return;
    if (!gap_after(e + 2) && mend_pair_before(e, at_close, false, true, true)) return;
    // As it stands: read again from the jmp, and taken.
    jmp_as_read_ = true;
    counts_.words = words_at_hold_ - 1;
    phase_ = Phase::kReadInDio;
    replay(e);
  }

  // The jmp held and the frame after it, one of two alike taken out.
  bool mend_doubled_jmp() {
    const std::size_t e = held_dio_;
    const DoubledJmp doubled =
        doubled_jmp({held_bits_[e], held_bits_[e + 1], held_bits_[e + 2], held_bits_[e + 3]});
    if (!doubled.found) return false;
    const std::uint32_t jmp = doubled.jmp;
    tell_pair();
    report({.kind = FaultKind::kFrameDoubled,
            .frame = held_frames_[e + doubled.place],
            .part_kind = PartKind::kReadIn,
            .part = 0,
            .word = jmp});
    ++counts_.stray_frames;
    counts_.words = words_at_hold_;
    tell(held_frames_[e], WordRole::kReadInJmp, jmp, address_of(jmp));
    part_.jump = memory_.base() + address_of(jmp);
    start_ = part_.jump;
    part_end_ = held_frames_[e + 3] + 1;
    finish_part(true);
    jumped(jmp);
    read_in_ended_ = true;
    phase_ = Phase::kBlockA;
    replay(e + 4);
    return true;
  }

  // A jmp's three frames and the one after it, where one of two side by
  // side alike was doubled: the first such place whose frame taken out
  // leaves a jmp, that jmp, and whether every such place leaves the same.
  struct DoubledJmp {
    bool found = false;
    unsigned place = 0;
    std::uint32_t jmp = 0;
    bool alike = true;
  };
  static DoubledJmp doubled_jmp(const std::array<std::uint32_t, 4>& f) {
    DoubledJmp doubled;
    for (unsigned k = 0; k < 3; ++k) {
      if (f.at(k) != f.at(k + 1)) continue;
      std::uint32_t word = 0;
      for (unsigned j = 0; j < 4; ++j) {
        if (j != k) word = (word << 6) | f.at(j);
      }
      if (!is_jmp(word)) continue;
      if (!doubled.found) {
        doubled = {.found = true, .place = k, .jmp = word};
      } else if (doubled.jmp != word) {
        doubled.alike = false;
      }
    }
    return doubled;
  }

  // The word held is two frames, then blank tape, then frames with holes:
  // the read-in part's jmp with a frame lost, and what follows it the
  // tape's blocks. Where the frame lost was the jmp's first, its address
  // is the two frames; otherwise where the part jumps is not known.
  void mend_lost_jmp() {
    tell_pair();
    const std::size_t e = held_dio_;
    const unsigned a = held_bits_[e];
    const unsigned b = held_bits_[e + 1];
    const bool first_lost = !is_jmp(word_of_frames(a, b, 0)) && is_jmp(word_of_frames(060, a, b));
    const std::uint32_t jmp = word_of_frames(060, a, b);
    report({.kind = FaultKind::kFrameMissing,
            .frame = held_frames_[e],
            .part_kind = PartKind::kReadIn,
            .part = 0,
            .word = first_lost ? jmp : 0});
    ++counts_.missing_frames;
    counts_.words = words_at_hold_;  // the word held, the jmp
    tell(held_frames_[e], first_lost ? WordRole::kReadInJmp : WordRole::kPassedOver,
         first_lost ? jmp : word_of_frames(a, b, 0), first_lost ? address_of(jmp) : 0);
    if (first_lost) {
      part_.jump = memory_.base() + address_of(jmp);
      start_ = part_.jump;
    }
    part_end_ = held_frames_[e + 1] + 1;
    finish_part(true);
    jumped(jmp);
    read_in_ended_ = true;
    phase_ = Phase::kBlockA;
    replay(e + 2);
  }

  void mend_held_dio() {
    tell_pair();
    const std::size_t e = held_dio_;
    std::uint32_t dio = 0;
    const unsigned place =
        lost_from_dio(run_address(held_word(e + 5)), held_bits_[e], held_bits_[e + 1], dio);
    const std::uint32_t word =
        word_of_frames(held_bits_[e + 2], held_bits_[e + 3], held_bits_[e + 4]);
    ProgramFault fault{.kind = FaultKind::kFrameMissing, .frame = held_frames_[e]};
    if (place < 3) {
      fault.frame = place == 0 ? held_frames_[e] : held_frames_[e + place - 1] + 1;
      fault.word = dio;
    }
    tell_pair_read(place < 3 ? dio : held_word(e), held_frames_[e], word, held_frames_[e + 2],
                   place < 3);
    report(fault);
    ++counts_.missing_frames;
    counts_.words = words_at_hold_ + 1;  // the word held, and the next pair's word
    part_end_ = held_frames_[e + 4] + 1;
    phase_ = Phase::kReadInDio;
    replay(e + 5);
  }

  // What a pair's store did, undone.
  void undo_pair(const Undo& undo) {
    if (program_ == 0) {
      std::uint64_t& bits = memory_.loaded_[undo.address / 64];
      const std::uint64_t bit = std::uint64_t{1} << (undo.address % 64);
      bits = undo.loaded ? bits | bit : bits & ~bit;
      memory_.words_[undo.address] = undo.word;
    }
    twice_ = undo.twice;
    part_ = undo.part;
    counts_.loaded_words = undo.loaded_words;
  }

  void store(std::uint32_t address, std::uint32_t word, std::uint64_t frame) {
    if (program_ == 0) {
      if (memory_.loaded(address)) loaded_twice(address, frame);
      memory_.load(address, word);
    }
    ++counts_.loaded_words;
    const std::uint32_t full = memory_.base() + address;
    if (part_.words == 0 || full < part_.first_address) part_.first_address = full;
    if (part_.words == 0 || full > part_.last_address) part_.last_address = full;
    ++part_.words;
  }

  void loaded_twice(std::uint32_t address, std::uint64_t frame) {
    if (twice_.count++ == 0) {
      twice_.word = memory_.base() + address;
      twice_.frame = frame;
    }
  }

  void begin_part(PartKind kind, std::size_t number, std::uint64_t frame) {
    part_ = ProgramPart{};
    part_.kind = kind;
    part_.number = number;
    part_.program = program_;
    part_.first_frame = frame;
    pair_before_ = false;
    part_started_ = true;
    twice_ = ProgramFault{.kind = FaultKind::kLoadedTwice, .part_kind = kind, .part = number};
  }

  // Tells of the part, then of its faults.
  void finish_part(bool complete, bool ends_at_part_end = false) {
    part_.complete = complete;
    if (part_.kind == PartKind::kBlock && part_.words > 0) {
      // A block cut short loaded only its first words.
      part_.first_address = memory_.base() + block_start_;
      part_.last_address = memory_.base() + block_start_ + part_.words - 1;
    }
    if (complete || ends_at_part_end)
      part_.end_frame = part_end_;
    else
      part_.end_frame = counts_.input_frames;
    ++counts_.parts;
    listener_.part(part_);
    if (twice_.count > 0) report(twice_);
    twice_.count = 0;
    if (complete && part_.kind == PartKind::kBlock && !part_.checksum_good() && !slipped_) {
      report({.kind = FaultKind::kBadChecksum,
              .frame = part_.checksum_frame,
              .part_kind = PartKind::kBlock,
              .part = part_.number,
              .word = part_.checksum_punched,
              .expected = part_.checksum_computed});
    }
  }

  // Words where a dio (or the jmp) must stand are passed over, and told of
  // once, when a part can start again or the tape ends.
  void skip(std::uint32_t word, std::uint64_t frame) {
    tell_pair();
    program_may_begin_ = false;
    from_end_ = false;
    tell(frame, WordRole::kPassedOver, word, 0);
    count_skipped(word, frame);
  }
  void count_skipped(std::uint32_t word, std::uint64_t frame) {
    if (skipped_++ == 0) {
      skip_word_ = word;
      skip_frame_ = frame;
    }
  }
  // A jmp among words passed over was one of them after all.
  void tell_lost_jmp() {
    if (!lost_jmp_untold_) return;
    lost_jmp_untold_ = false;
    tell(lost_jmp_frame_, WordRole::kPassedOver, lost_jmp_, 0);
  }
  void end_skip() {
    if (skipped_ > 0 && !skip_reported_) {
      const bool in_blocks = phase_ != Phase::kReadInDio && phase_ != Phase::kReadInData;
      report({.kind = realigned_ ? FaultKind::kRealigned : FaultKind::kNotDio,
              .frame = skip_frame_,
              .part_kind = in_blocks ? PartKind::kBlock : PartKind::kReadIn,
              .part = in_blocks ? blocks_ + 1 : 0,
              .word = skip_word_,
              .count = skipped_,
              .in_step_frame = realigned_ ? in_step_frame_ : 0});
    }
    skipped_ = 0;
    skip_reported_ = false;
    realigned_ = false;
  }

  void report(const ProgramFault& fault) {
    ++counts_.faults;
    listener_.fault(fault);
  }

  void tell(std::uint64_t frame, WordRole role, std::uint32_t word, std::uint32_t address) {
    if (words_wanted_) listener_.word(frame, role, word, memory_.base() + address);
  }

  // A block's checksum and the frames after it, held: enough for the next
  // two words a frame on or back.
  // After a word where a dio must stand, with the two pairs before it,
  // enough for three pairs after it a frame on or back, or after its own
  // pair's word: the word held begins at frame 12 at most, and those three
  // pairs end at frame 33.
  static constexpr std::size_t kChecksumHeldFrames = 16;
  static constexpr std::size_t kHeldFrames = 33;
  struct WordRun {
    std::uint32_t word;
    std::uint64_t frame;
  };

  ProgramListener& listener_;
  ProgramWordsLoop words_loop_;
  ProgramMemory memory_;
  ProgramCounts counts_;

  // The part being read, and its words loaded twice.
  ProgramPart part_;
  ProgramFault twice_;
  std::uint64_t part_end_ = 0;
  std::size_t blocks_ = 0;
  std::uint64_t block_start_frame_ = 0;
  std::uint64_t sum_ = 0;

  // The word being put together from its frames.
  std::uint64_t word_frame_ = 0;
  std::array<std::uint64_t, 3> word_frames_{};
  std::uint32_t word_ = 0;
  std::uint32_t have_ = 0;
  // The six bits of the last frame with bit 7, and of the one before the
  // word being put together.
  std::uint32_t last_frame_ = 0;
  std::uint32_t last_frame_before_ = 0;

  std::uint32_t pair_address_ = 0;
  std::uint32_t block_start_ = 0;
  std::uint32_t block_end_ = 0;
  std::uint32_t next_address_ = 0;
  std::uint32_t header_word_ = 0;
  std::uint32_t dio_b_ = 0;
  std::uint32_t first_loaded_again_ = 0;
  std::uint32_t pair_before_address_ = 0;  // the pair told of before the two held

  // Where the block's words were read, and the words of a block of
  // another program than the first, which memory does not take: out of
  // the reader, which may be on a small stack.
  // A block's start held: its frames, up to a block of 4095 words.
  static constexpr std::size_t kHeaderFrames = 3 * (kFieldWords + 3);
  // Junk ahead of a tape is looked for in its first frames only.
  static constexpr std::size_t kProbeFrames = 1024;
  struct Scratch {
    std::array<WordRun, kFieldWords> run_starts;
    std::array<std::uint32_t, kFieldWords> words;
    std::array<unsigned char, kHeaderFrames> header_bits;
    std::array<std::uint64_t, kHeaderFrames> header_frames;
    std::array<unsigned char, kProbeFrames> probe;
    // What memory held where a block loads over words loaded before it.
    std::array<std::uint64_t, kFieldWords / 64> covered_loaded;
    std::array<std::uint32_t, kFieldWords> covered_words;
  };
  std::unique_ptr<Scratch> scratch_ = std::make_unique<Scratch>();
  // dio A's and dio B's frames; a block's start held, how many words were
  // taken when it was, the sums of the words after it at each slip.
  std::array<std::uint64_t, 3> header_frames_{};
  std::array<std::uint64_t, 3> dio_b_frames_{};
  std::size_t header_size_ = 0;
  std::size_t header_words_ = 0;
  std::array<std::uint64_t, 2> header_sums_{};
  std::uint64_t held_again_ = 0;  // 1 + the first frame of the block held again
  bool covered_kept_ = false;
  bool jmp_as_read_ = false;  // the read-in jmp held is read again as it stands
  std::size_t runs_ = 0;
  std::uint64_t run_end_ = 0;
  std::array<unsigned char, kHeldFrames> held_bits_{};
  std::array<std::uint64_t, kHeldFrames> held_frames_{};
  std::size_t held_size_ = 0;

  // The pair being read, and the last two of the read-in part, told of
  // once the next word is in step, with what each store changed, to undo;
  // the address of the pair told of before them; where the word held where
  // a dio must stand begins.
  Pair pair_;
  std::array<Pair, 2> untold_{};
  std::size_t untold_count_ = 0;
  std::size_t mend_base_ = 0;
  std::size_t held_dio_ = 0;
  std::uint64_t words_at_hold_ = 0;

  // Words passed over since the last part; the last jmp among them, and
  // the words read when it was.
  std::uint64_t skipped_ = 0;
  std::uint64_t skip_frame_ = 0;
  std::uint64_t lost_jmp_frame_ = 0;
  std::uint64_t lost_jmp_words_ = 0;
  std::uint32_t skip_word_ = 0;
  std::uint32_t lost_jmp_ = 0;

  // The tape's first frames held, until leader says whether junk is ahead
  // of it (while probing_), and the words they make.
  std::size_t probe_size_ = 0;
  std::size_t probe_zeros_ = 0;
  std::uint64_t probe_frames_ = 0;
  std::uint32_t probe_word_ = 0;
  unsigned field_;

  // Where the program starts; the words read and the first word's frame
  // after the jmp that said so.
  std::optional<std::uint32_t> start_;
  std::uint64_t words_at_jmp_ = 0;
  std::uint32_t jmp_ = 0;  // the last jmp read, and its frames
  std::array<std::uint64_t, 3> jmp_frames_{};
  std::uint64_t after_jmp_frame_ = 0;
  // The first program's start, once its end is read; the programs begun.
  std::optional<std::uint32_t> first_start_;
  std::size_t program_ = 0;
  // After a jmp, a dio may begin another program; after the program's
  // jmp, one did (held in kBlockB until the next word says).

  // Blank frames in a row, from blank_start_; whether words passed over
  // began again after blank frames, at in_step_frame_.
  static constexpr std::uint64_t kLeaderFrames = 8;
  std::uint64_t blank_run_ = 0;
  std::uint64_t blank_start_ = 0;
  std::uint64_t in_step_frame_ = 0;

  Phase phase_ = Phase::kReadInDio;
  bool words_wanted_;
  bool closed_ = false;
  bool part_started_ = false;
  bool skip_reported_ = false;
  bool lost_jmp_untold_ = false;
  bool probing_ = true;
  bool probe_binary_ = false;
  bool probe_first_in_step_ = false;
  // The flags of the groups above, together so that they pack.
  bool header_holds_ = true;
  bool slipped_ = false;      // the block's checksum is told of in its slip's fault
  bool pair_before_ = false;  // pair_before_address_ holds one
  bool program_may_begin_ = false;
  bool from_end_ = false;
  bool read_in_ended_ = false;  // the last word read was the read-in part's jmp
  bool leader_before_ = false;  // the word being read follows leader
  bool realigned_ = false;
  bool in_step_untold_ = false;
};

}  // namespace tapewise

#endif  // TAPEWISE_PROGRAM_PROGRAM_READING_H
