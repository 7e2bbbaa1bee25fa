// The places are the job's own: its state from jobs.h, fed a byte at a time
// with the plain kernel's loop and its output only counted, so they are
// those of the real conversion whatever its rules are, however the input is
// cut. Skipping feeds whole pieces with the kernel asked for.
#include "tapewise/places.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "jobs.h"
#include "kernel/kernels.h"
#include "output.h"

namespace tapewise {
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

// The Output that every call fills for its length, flushed before it
// returns (an offset is what the Sink has counted and what the Output
// holds): places keep only their job and its count between calls, a few
// hundred bytes rather than an Output's buffer, so a caller may keep them
// every so far along a long input. One to a thread, as no call runs inside
// another.
struct Counter {
  Counted counted;
  Output output{counted};
};
Counter& counter() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // An engine without threads has the one, without the cost of reaching a
  // thread's own on every call.
  static Counter here;
#else
  thread_local Counter here;
#endif
  return here;
}

const Kernel& plain_kernel() { return *supported_kernels().back(); }

// What the four jobs' places do, each call a function of its own.
class JobPlacesBase {
 public:
  JobPlacesBase() = default;
  JobPlacesBase(const JobPlacesBase&) = default;
  JobPlacesBase& operator=(const JobPlacesBase&) = delete;
  virtual ~JobPlacesBase() = default;

  virtual void read(std::span<const unsigned char> input, std::uint64_t* ends) = 0;
  virtual void read(std::span<const unsigned char> input, double* ends) = 0;
  virtual void skip(std::span<const unsigned char> input) = 0;
  virtual std::unique_ptr<JobPlacesBase> copy() const = 0;
  virtual const ListingError* error() const = 0;

  std::uint64_t offset = 0;
};

template <class Job>
class JobPlaces final : public JobPlacesBase {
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

  void read(std::span<const unsigned char> input, std::uint64_t* ends) override {
    read_each(input, ends);
  }
  void read(std::span<const unsigned char> input, double* ends) override { read_each(input, ends); }

  void skip(std::span<const unsigned char> input) override {
    Counter& at = begin(fast_);
    job_.write(input, at.output);
    at.output.flush();
    offset = at.counted.count;
  }

  std::unique_ptr<JobPlacesBase> copy() const override {
    return std::make_unique<JobPlaces>(*this);
  }

  const ListingError* error() const override {
    if constexpr (std::is_same_v<Job, Unlisting>) {
      return job_.state.error ? &*job_.state.error : nullptr;
    } else {
      return nullptr;
    }
  }

 private:
  using Loop = decltype(Job::loop);

  template <class Offset>
  void read_each(std::span<const unsigned char> input, Offset* ends) {
    Counter& at = begin(plain_);
    for (std::size_t i = 0; i < input.size(); ++i) {
      job_.write(input.subspan(i, 1), at.output);
      ends[i] = static_cast<Offset>(at.counted.count + at.output.buffered());
    }
    at.output.flush();
    offset = at.counted.count;
  }

  Counter& begin(Loop loop) {
    job_.loop = loop;
    Counter& at = counter();
    at.counted.count = offset;
    return at;
  }

  Job job_;
  Loop fast_;
  Loop plain_;
};

}  // namespace

// Any of the four.
class Places::State {
 public:
  explicit State(std::unique_ptr<JobPlacesBase> of) : job(std::move(of)) {}
  State(const State& other) : job(other.job->copy()) {}
  State& operator=(const State&) = delete;

  std::unique_ptr<JobPlacesBase> job;
};

namespace {

// The job made with the kernel of that name for skipping, and with the
// plain kernel for reading.
template <class Make>
std::unique_ptr<JobPlacesBase> places_of(std::string_view kernel, Make make) {
  using Job = decltype(make(plain_kernel()));
  return std::make_unique<JobPlaces<Job>>(make(kernel_named(kernel)), make(plain_kernel()));
}

}  // namespace

Places::Places(std::unique_ptr<State> state) : state_(std::move(state)) {}
Places::Places(const Places& other) : state_(std::make_unique<State>(*other.state_)) {}
Places& Places::operator=(const Places& other) {
  if (this != &other) state_ = std::make_unique<State>(*other.state_);
  return *this;
}
Places::Places(Places&& other) noexcept = default;
Places& Places::operator=(Places&& other) noexcept = default;
Places::~Places() = default;

Places Places::encode(std::uint64_t leader, std::uint64_t trailer, std::string_view kernel) {
  return Places(std::make_unique<State>(
      places_of(kernel, [=](const Kernel& each) { return encoding(each, leader, trailer); })));
}
Places Places::decode(std::string_view kernel) {
  return Places(std::make_unique<State>(
      places_of(kernel, [](const Kernel& each) { return decoding(each); })));
}
Places Places::list(int perline, int gap, std::string_view kernel) {
  return Places(std::make_unique<State>(
      places_of(kernel, [=](const Kernel& each) { return listing(each, perline, gap); })));
}
Places Places::unlist(std::string_view kernel) {
  return Places(std::make_unique<State>(
      places_of(kernel, [](const Kernel& each) { return unlisting(each); })));
}

void Places::read(const unsigned char* input, std::size_t size, std::uint64_t* ends) {
  state_->job->read({input, size}, ends);
}
void Places::read(const unsigned char* input, std::size_t size, double* ends) {
  state_->job->read({input, size}, ends);
}
void Places::skip(const unsigned char* input, std::size_t size) {
  state_->job->skip({input, size});
}
std::uint64_t Places::offset() const { return state_->job->offset; }
const ListingError* Places::error() const { return state_->job->error(); }

}  // namespace tapewise
