// Three reads of one tape, as a reader that misreads, loses or doubles
// about one frame in a thousand gives them: the tape is FILE's frames over
// and over to SIZE bytes, and each read is damaged at places of its own,
// at least 20 frames from any other read's, on frames unlike their
// neighbours, the same every time.
//
//   tapewise_make_reads FILE SIZE OUT_DIR   # OUT_DIR/tape, read1, read2, read3
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kApart = 40;
constexpr std::size_t kGap = 8;

// The source over and over, its leader between the copies cut to a gap:
// a frame lost from a long run of blanks is lost from the run wherever it
// was, and two reads that each lose one there outvote the third.
std::string tape_of(const std::string& source, std::size_t size) {
  std::string tape;
  std::size_t blanks = 0;
  while (tape.size() < size) {
    for (const char frame : source) {
      blanks = frame == '\0' ? blanks + 1 : 0;
      if (blanks <= kGap && tape.size() < size) tape += frame;
    }
  }
  return tape;
}

// For each read, its places: one in a thousand frames in all, each on a
// frame unlike the ones beside it, or nowhere, for the same reason.
std::vector<std::vector<std::size_t>> places_of(const std::string& tape, std::mt19937& random) {
  std::vector<std::size_t> starts;
  for (std::size_t at = kApart; at + kApart < tape.size(); at += kApart) starts.push_back(at);
  std::shuffle(starts.begin(), starts.end(), random);
  starts.resize(std::min(starts.size(), 3 * tape.size() / 1000));
  std::vector<std::vector<std::size_t>> places(3);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    for (std::size_t at = starts[k] + random() % 20; at < starts[k] + kApart - 1; ++at) {
      if (tape[at] != tape[at - 1] && tape[at] != tape[at + 1]) {
        places[k % 3].push_back(at);
        break;
      }
    }
  }
  return places;
}

// The tape with a bit turned over, a frame lost or one doubled at each
// place, from the last, so that the earlier places stay put.
std::string damaged(std::string read, std::vector<std::size_t> places, std::mt19937& random) {
  std::sort(places.rbegin(), places.rend());
  for (const std::size_t at : places) {
    switch (random() % 3) {
      case 0: read[at] = static_cast<char>(read[at] ^ (1 << (random() % 8))); break;
      case 1: read.erase(at, 1); break;
      default: read.insert(at, 1, read[at]); break;
    }
  }
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    (void)std::fputs("usage: tapewise_make_reads FILE SIZE OUT_DIR\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t size = std::strtoull(argv[2], nullptr, 10);
  if (source.empty() || size < 2 * kApart) {
    (void)std::fputs("tapewise_make_reads: nothing to make reads of\n", stderr);
    return 2;
  }
  const std::string tape = tape_of(source, size);
  // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp): the same reads every time, on purpose
  std::mt19937 random(1000);
  const std::vector<std::vector<std::size_t>> places = places_of(tape, random);
  const std::string dir = argv[3];
  std::ofstream(dir + "/tape", std::ios::binary) << tape;
  for (std::size_t r = 0; r < 3; ++r) {
    std::ofstream(dir + "/read" + std::to_string(r + 1), std::ios::binary)
        << damaged(tape, places[r], random);
  }
  return 0;
}
