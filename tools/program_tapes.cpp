// tapewise_program_tapes DIR SEED: program tapes for the checks against the
// PDP-1 simulator, made with the library's punching from a random program,
// and damaged ones beside them. DIR/tapes lists them, one a line:
//
//   NAME LOAD FIELD START            a good tape, its "load" or "load -b"
//   NAME LOAD FIELD damaged BLOCK FRAME   one the simulator must refuse, and
//                                    the block and frame the report names
//
// The field is the simulator's address of its first word, 0 or 30000.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "tapewise/program_tape.h"

namespace {

using tapewise::ProgramMemory;
using tapewise::ProgramPart;

void save(const std::string& dir, const std::string& name, const std::string& tape) {
  std::ofstream(dir + "/" + name, std::ios::binary) << tape;
}

// The n-th block's part, as the library reads the tape.
ProgramPart block(const std::string& tape, std::size_t n) {
  for (const ProgramPart& part : tapewise::read_program(tape).parts) {
    if (part.kind == tapewise::PartKind::kBlock && part.number == n) return part;
  }
  (void)std::fprintf(stderr, "no block %zu\n", n);
  std::exit(1);
}

// The frame of the bit-th bit (0 the lowest) of the word whose first
// frame is at frame, on a tape of clean words.
std::size_t frame_of_bit(std::size_t frame, int bit) {
  return frame + 2 - static_cast<std::size_t>(bit / 6);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    (void)std::fputs("usage: tapewise_program_tapes DIR SEED\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
  const auto word = [&] { return static_cast<std::uint32_t>(random() & 0777777); };
  std::ofstream list(dir + "/tapes");

  // A read-in tape: random words, the first and last address among them.
  ProgramMemory read_in;
  read_in.load(0, word());
  read_in.load(07777, word());
  for (int w = 0; w < 60; ++w) read_in.load(random() % 010000, word());
  const std::uint32_t start = random() % 010000;
  save(dir, "read-in.rim", tapewise::punch_read_in(read_in, start, 20, 20));
  for (const char* field : {"0", "30000"}) {
    list << "read-in.rim load " << field << " " << std::oct << start << std::dec << "\n";
  }

  // A block tape: a loader in the read-in part, then a block of one word,
  // a run of 300 words in blocks of 0100, and a run that ends at 7776, the
  // last address a block can load.
  ProgramMemory loader;
  for (std::uint32_t address = 07700; address < 07720; ++address) loader.load(address, word());
  const std::string loader_tape = tapewise::punch_read_in(loader, 07700, 20, 0);
  ProgramMemory program;
  program.load(05, word());
  for (std::uint32_t address = 01000; address < 01000 + 300; ++address)
    program.load(address, word());
  for (std::uint32_t address = 07740; address < 07777; ++address) program.load(address, word());
  const std::uint32_t program_start = 01000;
  const std::string blocks = tapewise::punch_blocks(loader_tape, program, program_start, 0100, 20);
  save(dir, "blocks.bin", blocks);
  save(dir, "one-word-blocks.bin",
       tapewise::punch_blocks(loader_tape, program, program_start, 1, 0));
  for (const char* name : {"blocks.bin", "one-word-blocks.bin"}) {
    for (const char* field : {"0", "30000"}) {
      list << name << " load-b " << field << " " << std::oct << program_start << std::dec << "\n";
    }
  }

  // Damage to the third block (its 11th word at 30 frames past the two
  // dios, the tape cut inside its 21st): a bit of a data word, of the checksum, of
  // the dio A's operation (0040000), and the tape cut inside it.
  const ProgramPart third = block(blocks, 3);
  const auto damaged = [&](const std::string& name, const std::string& tape, std::size_t frame) {
    save(dir, name, tape);
    list << name << " load-b 0 damaged 3 " << frame << "\n";
  };
  {
    std::string tape = blocks;
    tape[frame_of_bit(third.first_frame + 6 + std::size_t{30}, 7)] ^= 1 << 1;
    damaged("data-bit.bin", tape, third.checksum_frame);
  }
  {
    std::string tape = blocks;
    tape[frame_of_bit(third.checksum_frame, 0)] ^= 1;
    damaged("checksum-bit.bin", tape, third.checksum_frame);
  }
  {
    std::string tape = blocks;
    tape[frame_of_bit(third.first_frame, 14)] ^= 1 << 2;
    damaged("dio-bit.bin", tape, third.first_frame);
  }
  const std::size_t cut = third.first_frame + 6 + std::size_t{60} + 1;
  damaged("cut-short.bin", blocks.substr(0, cut), cut);
  return 0;
}
