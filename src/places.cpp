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
#include <variant>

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
  thread_local Counter here;
  return here;
}

const Kernel& plain_kernel() { return *supported_kernels().back(); }

template <class Job>
class JobPlaces {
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

  void read(std::span<const unsigned char> input, std::uint64_t* ends) {
    Counter& at = begin(plain_);
    for (std::size_t i = 0; i < input.size(); ++i) {
      job_.write(input.subspan(i, 1), at.output);
      ends[i] = at.counted.count + at.output.buffered();
    }
    at.output.flush();
    offset = at.counted.count;
  }

  void skip(std::span<const unsigned char> input) {
    Counter& at = begin(fast_);
    job_.write(input, at.output);
    at.output.flush();
    offset = at.counted.count;
  }

  const ListingError* error() const {
    if constexpr (std::is_same_v<Job, Unlisting>) {
      return job_.state.error ? &*job_.state.error : nullptr;
    } else {
      return nullptr;
    }
  }

 private:
  using Loop = decltype(Job::loop);

  Counter& begin(Loop loop) {
    job_.loop = loop;
    Counter& at = counter();
    at.counted.count = offset;
    return at;
  }

  Job job_;
  Loop fast_;
  Loop plain_;

 public:
  std::uint64_t offset = 0;
};

}  // namespace

// Any of the four, copied as a value.
class Places::State {
 public:
  std::variant<JobPlaces<Encoding>, JobPlaces<Decoding>, JobPlaces<Listing>, JobPlaces<Unlisting>>
      job;

  // The call on the job, whichever it is: by get_if, as std::visit could
  // throw a std::bad_variant_access that a shared library would then export.
  template <class Call>
  auto on_job(Call call) {
    if (auto* each = std::get_if<0>(&job)) return call(*each);
    if (auto* each = std::get_if<1>(&job)) return call(*each);
    if (auto* each = std::get_if<2>(&job)) return call(*each);
    return call(*std::get_if<3>(&job));
  }
};

namespace {

// The job made with the kernel of that name for skipping, and with the
// plain kernel for reading.
template <class Make>
auto places_of(std::string_view kernel, Make make) {
  using Job = decltype(make(plain_kernel()));
  return JobPlaces<Job>(make(kernel_named(kernel)), make(plain_kernel()));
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
  return Places(std::make_unique<State>(State{
      places_of(kernel, [=](const Kernel& each) { return encoding(each, leader, trailer); })}));
}
Places Places::decode(std::string_view kernel) {
  return Places(std::make_unique<State>(
      State{places_of(kernel, [](const Kernel& each) { return decoding(each); })}));
}
Places Places::list(int perline, int gap, std::string_view kernel) {
  return Places(std::make_unique<State>(
      State{places_of(kernel, [=](const Kernel& each) { return listing(each, perline, gap); })}));
}
Places Places::unlist(std::string_view kernel) {
  return Places(std::make_unique<State>(
      State{places_of(kernel, [](const Kernel& each) { return unlisting(each); })}));
}

void Places::read(const unsigned char* input, std::size_t size, std::uint64_t* ends) {
  state_->on_job([&](auto& job) { job.read({input, size}, ends); });
}
void Places::skip(const unsigned char* input, std::size_t size) {
  state_->on_job([&](auto& job) { job.skip({input, size}); });
}
std::uint64_t Places::offset() const {
  return state_->on_job([](const auto& job) { return job.offset; });
}
const ListingError* Places::error() const {
  return state_->on_job([](const auto& job) { return job.error(); });
}

}  // namespace tapewise
