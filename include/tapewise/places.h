// tapewise: where each byte of a job's input ends in its output, for a
// picture of a text beside its tape, or a tape beside its listing: which
// frames a character became, which character a frame came from.
//
// Places are made for one of the four jobs, with the job's own arguments,
// and read its input a piece at a time, cut anywhere. For each byte they
// give the offset in the whole output once that byte has been taken:
//
//   Places places = Places::encode();
//   std::uint64_t ends[4];
//   places.read("Hi!\n", 4, ends);  // BC 38 BA B9 BC 89 BF: 2 4 6 7
//
// so the byte's frames are those from the offset before it (the previous
// byte's end, or offset() before the read) up to its own end. They are the
// places of the real conversion, whatever its rules: a byte that a job
// drops, or whose output waits for more to come, ends where the byte
// before it did. An encoder's leader is output
// before the first byte, so its first offset is the leader's length; its
// closing frame and trailer come after the last byte, so no byte is tied
// to them.
//
// read() goes a byte at a time, the plain kernel's loops; skip() carries
// the job on past a piece at the job's full speed, with the kernel named
// when the places were made (the process's choice for none; a name this
// processor does not run throws std::invalid_argument). Every kernel gives
// the same places. Places are copied as values: a caller may keep them
// every so far along a long input and read any part of it from the
// nearest. Places that have been moved from may only be destroyed or
// assigned to.
//
// Each call makes the job's output in a buffer of the thread's own and
// counts it, so places themselves hold only the job's state, a few hundred
// bytes, however much the job makes; separate places may run on separate
// threads.
//
// This header needs C++17 or later.
#ifndef TAPEWISE_PLACES_H
#define TAPEWISE_PLACES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "tapewise/tapewise.h"

namespace tapewise {

class TAPEWISE_API Places {
 public:
  // Text to tape, with the leader and trailer Encoder takes.
  static Places encode(std::uint64_t leader = 0, std::uint64_t trailer = 0,
                       std::string_view kernel = {});
  // Tape to text.
  static Places decode(std::string_view kernel = {});
  // The listing, with Lister's perline and gap.
  static Places list(int perline = kPerlineDefault, int gap = kGapDefault,
                     std::string_view kernel = {});
  // A listing read back into its tape: once it has gone wrong, no byte adds
  // anything, and error() says where.
  static Places unlist(std::string_view kernel = {});

  Places(const Places& other);
  Places& operator=(const Places& other);
  Places(Places&& other) noexcept;
  Places& operator=(Places&& other) noexcept;
  ~Places();

  // ends[i] is the offset in the output once byte i of the size at input
  // has been taken.
  void read(const unsigned char* input, std::size_t size, std::uint64_t* ends);
  // The same as doubles, for a binding whose numbers are (JavaScript's):
  // exact for every offset below 2^53.
  void read(const unsigned char* input, std::size_t size, double* ends);
  void skip(const unsigned char* input, std::size_t size);
  // The whole output so far: the last byte's end.
  std::uint64_t offset() const;
  // For unlist: nullptr while the listing reads well, then the first place
  // it went wrong (see Unlister). Always nullptr for the other jobs.
  const ListingError* error() const;

 private:
  class State;
  explicit Places(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tapewise

#endif  // TAPEWISE_PLACES_H
