// Where each byte of a job's input ends in its output, for a page that
// shows a text beside its tape: which frames a character became, and which
// character a frame came from. tapewise.js's Places call it.
//
// The places are the job's own: its state from src/jobs.h, fed a byte at a
// time with the plain kernel's loop and its output only counted, so they
// are those of the real conversion whatever its rules are, however the
// input is cut. Skipping feeds whole pieces with the kernel streams take,
// at the job's full speed.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "jobs.h"
#include "kernel/kernels.h"
#include "kernel_in_use.h"
#include "output.h"
#include "tapewise/tapewise.h"

namespace tapewise::web {
namespace {

// A Sink that keeps nothing, and counts.
class Counted final : public Sink {
 public:
  bool put(const unsigned char* /*bytes*/, std::size_t size) override {
    count += size;
    return true;
  }
  std::uint64_t count = 0;
};

// The Output that every reader fills for the length of a call, flushed
// before it returns (an offset is what the Sink has counted and what the
// Output holds): a reader keeps only its job and its count between
// calls, a few hundred bytes rather than an Output's buffer, so a page may
// keep one every so far along a long text. No call runs inside another.
Counted counted;
Output& shared_output() {
  static Output output(counted);
  return output;
}

const Kernel& plain_kernel() { return *supported_kernels().back(); }

}  // namespace

class Places {
 public:
  Places() = default;
  Places(const Places&) = default;
  Places& operator=(const Places&) = delete;
  virtual ~Places() = default;

  // For each byte of the piece, the offset in the job's whole output once
  // it has been taken.
  virtual void read(std::span<const unsigned char> input, double* ends) = 0;
  virtual void skip(std::span<const unsigned char> input) = 0;
  virtual Places* copy() const = 0;
  virtual const ListingError* error() const { return nullptr; }

  std::uint64_t offset = 0;
};

namespace {

template <class Job>
class JobPlaces final : public Places {
 public:
  // fast is the job made with the kernel for skipping, plain with the
  // plain kernel.
  JobPlaces(Job fast, const Job& plain) : job_(fast), fast_(fast.loop), plain_(plain.loop) {
    if constexpr (std::is_same_v<Job, Encoding>) {
      // The leader's frames are all output before the first byte: counted
      // here rather than punched, so that one of any length costs nothing.
      offset = job_.leader;
      job_.leader = 0;
    }
  }

  void read(std::span<const unsigned char> input, double* ends) override {
    Output& out = begin(plain_);
    for (std::size_t i = 0; i < input.size(); ++i) {
      job_.write(input.subspan(i, 1), out);
      ends[i] = static_cast<double>(counted.count + out.buffered());
    }
    out.flush();
    offset = counted.count;
  }

  void skip(std::span<const unsigned char> input) override {
    Output& out = begin(fast_);
    job_.write(input, out);
    out.flush();
    offset = counted.count;
  }

  Places* copy() const override { return new JobPlaces(*this); }

  const ListingError* error() const override {
    if constexpr (std::is_same_v<Job, Unlisting>) {
      return job_.state.error ? &*job_.state.error : nullptr;
    } else {
      return nullptr;
    }
  }

 private:
  using Loop = decltype(Job::loop);

  Output& begin(Loop loop) {
    job_.loop = loop;
    counted.count = offset;
    return shared_output();
  }

  Job job_;
  Loop fast_;
  Loop plain_;
};

template <class Job, class Make>
Places* places_of(Make make) {
  return new JobPlaces<Job>(make(kernel()), make(plain_kernel()));
}

}  // namespace
}  // namespace tapewise::web

using tapewise::web::Places;

extern "C" {

EMSCRIPTEN_KEEPALIVE Places* tw_places_encode(double leader, double trailer) {
  return tapewise::web::places_of<tapewise::Encoding>([=](const tapewise::Kernel& kernel) {
    return tapewise::encoding(kernel, static_cast<std::uint64_t>(leader),
                              static_cast<std::uint64_t>(trailer));
  });
}
EMSCRIPTEN_KEEPALIVE Places* tw_places_decode() {
  return tapewise::web::places_of<tapewise::Decoding>(
      [](const tapewise::Kernel& kernel) { return tapewise::decoding(kernel); });
}
EMSCRIPTEN_KEEPALIVE Places* tw_places_list(int perline, int gap) {
  return tapewise::web::places_of<tapewise::Listing>(
      [=](const tapewise::Kernel& kernel) { return tapewise::listing(kernel, perline, gap); });
}
EMSCRIPTEN_KEEPALIVE Places* tw_places_unlist() {
  return tapewise::web::places_of<tapewise::Unlisting>(
      [](const tapewise::Kernel& kernel) { return tapewise::unlisting(kernel); });
}

EMSCRIPTEN_KEEPALIVE void tw_places_read(Places* places, const unsigned char* input,
                                         std::size_t size, double* ends) {
  places->read({input, size}, ends);
}
EMSCRIPTEN_KEEPALIVE void tw_places_skip(Places* places, const unsigned char* input,
                                         std::size_t size) {
  places->skip({input, size});
}
EMSCRIPTEN_KEEPALIVE double tw_places_offset(const Places* places) {
  return static_cast<double>(places->offset);
}
// A reader carrying on from where another has got to.
EMSCRIPTEN_KEEPALIVE Places* tw_places_copy(const Places* places) { return places->copy(); }
EMSCRIPTEN_KEEPALIVE void tw_places_free(Places* places) { delete places; }

// Where the listing went wrong, for 'unlist': the reason (null while it
// reads well), its line and its column.
EMSCRIPTEN_KEEPALIVE const char* tw_places_error_reason(const Places* places) {
  const tapewise::ListingError* error = places->error();
  return error != nullptr ? error->reason().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE double tw_places_error_line(const Places* places) {
  const tapewise::ListingError* error = places->error();
  return error != nullptr ? static_cast<double>(error->line()) : 0;
}
EMSCRIPTEN_KEEPALIVE double tw_places_error_column(const Places* places) {
  const tapewise::ListingError* error = places->error();
  return error != nullptr ? static_cast<double>(error->column()) : 0;
}

}  // extern "C"
