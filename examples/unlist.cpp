// unlist.cpp: reads a tapewise listing on standard input and writes the
// tape it shows to standard output, so that a listing edited by hand can be
// punched again:
//
//   tapewise < old.tape | sed 's/^010203/010204/' | unlist > new.tape
//
// A listing that cannot be read stops it with one line on standard error,
// "unlist: line L, column C: reason", and status 1; the tape up to there
// stays written.
#include <tapewise/tapewise.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class StdoutSink final : public tapewise::Sink {
 public:
  bool put(const unsigned char* bytes, std::size_t size) override {
    return std::fwrite(bytes, 1, size, stdout) == size;
  }
};

int fail_to_write() {
  (void)std::fprintf(stderr, "unlist: cannot write the tape: %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

int main() {
  // Reads of this size go past stdio's own buffer, straight into ours.
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  std::vector<unsigned char> piece(kPiece);
  StdoutSink sink;
  tapewise::Unlister unlister(sink);
  std::size_t n = 0;
  bool ok = true;
  while (ok && (n = std::fread(piece.data(), 1, piece.size(), stdin)) > 0) {
    ok = unlister.write(piece.data(), n);
  }
  if (ok && std::ferror(stdin) != 0) {
    (void)std::fprintf(stderr, "unlist: cannot read the listing: %s\n", std::strerror(errno));
    return 1;
  }
  if (ok) ok = unlister.close();
  const bool flushed = std::fflush(stdout) == 0;
  if (const tapewise::ListingError* error = unlister.error()) {
    (void)std::fprintf(stderr, "unlist: %s\n", error->what());
    return 1;
  }
  if (!ok || !flushed) return fail_to_write();
  return 0;
}
