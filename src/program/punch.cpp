// Program tapes punched from memory: a read-in tape, loader blocks after a
// read-in part, and a block tape's checksums punched anew.
#include <stdexcept>
#include <string>
#include <vector>

#include "program/program_words.h"
#include "tapewise/program_tape.h"

namespace tapewise {

namespace {

void punch(std::string& tape, std::uint32_t word) {
  for (const unsigned char frame : frames_of(word)) tape.push_back(static_cast<char>(frame));
}

// The read-in part alone, and whole: it reaches its jmp without a fault,
// and nothing but blank tape follows.
class ReadInOnly final : public ProgramListener {
 public:
  void part(const ProgramPart& part) override { good = good && part.kind == PartKind::kReadIn; }
  void fault(const ProgramFault& /*fault*/) override { good = false; }
  bool good = true;
};

// Each complete block's checksum word, where it is and what it must be.
class Checksums final : public ProgramListener {
 public:
  struct Mend {
    std::uint64_t frame;
    std::uint32_t checksum;
  };
  void part(const ProgramPart& part) override {
    if (part.kind == PartKind::kBlock && part.complete && !part.checksum_good()) {
      mends.push_back({part.checksum_frame, part.checksum_computed});
    }
  }
  std::vector<Mend> mends;
};

}  // namespace

std::string punch_read_in(const ProgramMemory& memory, std::uint32_t start, std::size_t leader,
                          std::size_t trailer) {
  std::string tape(leader, '\0');
  tape.reserve(leader + 6 * memory.size() + 3 + trailer);
  for (std::uint32_t address = 0; address < kFieldWords; ++address) {
    if (!memory.loaded(address)) continue;
    punch(tape, kDio | address);
    punch(tape, memory.word(address));
  }
  punch(tape, kJmp | address_of(start));
  tape.append(trailer, '\0');
  return tape;
}

std::string punch_blocks(std::string_view read_in, const ProgramMemory& memory, std::uint32_t start,
                         std::size_t block_words, std::size_t trailer) {
  if (block_words == 0) throw std::invalid_argument("blocks of 0 words");
  if (memory.loaded(kAddressMask)) {
    throw std::invalid_argument(
        "address 7777 is loaded, and no block can load it: dio B must be above it");
  }
  ReadInOnly check;
  ProgramReader reader(check);
  reader.write(read_in);
  reader.close();
  if (!check.good || !reader.start()) {
    throw std::invalid_argument(
        "the read-in part is not a whole read-in part that ends with its jmp");
  }

  std::string tape(read_in);
  std::uint32_t address = 0;
  while (address < kFieldWords) {
    if (!memory.loaded(address)) {
      ++address;
      continue;
    }
    const std::uint32_t first = address;
    while (address < kFieldWords && memory.loaded(address) && address - first < block_words) {
      ++address;
    }
    const std::uint32_t a = kDio | first;
    const std::uint32_t b = kDio | address;
    std::uint64_t sum = std::uint64_t{a} + b;
    punch(tape, a);
    punch(tape, b);
    for (std::uint32_t at = first; at < address; ++at) {
      sum += memory.word(at);
      punch(tape, memory.word(at));
    }
    punch(tape, ones_complement(sum));
  }
  punch(tape, kJmp | address_of(start));
  tape.append(trailer, '\0');
  return tape;
}

std::string mend_checksums(std::string_view tape) {
  Checksums blocks;
  ProgramReader reader(blocks);
  reader.write(tape);
  reader.close();
  std::string mended(tape);
  for (const Checksums::Mend& mend : blocks.mends) {
    // The checksum word's three frames are the first three with bit 7 from
    // where it begins; blank frames between them stay.
    std::size_t at = mend.frame;
    for (const unsigned char frame : frames_of(mend.checksum)) {
      while ((static_cast<unsigned char>(mended[at]) & kBinaryFrame) == 0) ++at;
      mended[at++] = static_cast<char>(frame);
    }
  }
  return mended;
}

}  // namespace tapewise
