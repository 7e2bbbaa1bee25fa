// The library's jobs as tapewise.js calls them: plain C functions over
// numbers and pointers into the module's memory, which
// web/tapewise_js/tapewise_api.js wraps in Uint8Arrays, objects and Errors.
//
// Every job is a Stream: bytes go in by tw_stream_write and tw_stream_close,
// and what they make collects in the stream's output until the caller has
// copied it out and calls tw_stream_take; past a few MiB it is handed on to
// JavaScript there and then, so that however much one call makes (a leader
// of a terabyte, a gap of two billion lines) the module holds no more.
// Nothing here is shared between streams but the kernel chosen for the next
// one, so a page may run many.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernel_in_use.h"
#include "tapewise/names.h"
#include "tapewise/tapewise.h"

// Output handed on from the middle of a call: tapewise_api.js gives it to
// the stream's take, or copies it among the pieces its call returns. Zero
// when JavaScript refuses it (take threw, or the output outgrew what one
// Uint8Array holds), and the stream is then of no more use.
EM_JS(int, tw_hand_on, (const void* stream, const unsigned char* bytes, std::size_t size),
      { return Module["twHandOn"](stream, bytes, size); });

namespace tapewise::web {
namespace {

// A Sink that keeps what it is given until it is taken, and hands it on at
// once where keeping it would pass kKept bytes: the most that one stream
// holds of its output, in whatever pieces it is made. A long piece is
// handed on as it comes, after what is kept.
class Collected final : public Sink {
 public:
  static constexpr std::size_t kKept = std::size_t{4} << 20;
  // A piece this long is handed on as it comes.
  static constexpr std::size_t kHandedWhole = std::size_t{64} << 10;

  // owner names the stream to JavaScript.
  explicit Collected(const void* owner) : owner_(owner) {}

  bool put(const unsigned char* bytes, std::size_t size) override {
    // A long piece, such as a converter's whole buffer, goes on at once
    // after what is kept: kept, it would only be copied again on its way
    // out.
    const bool long_piece = size >= kHandedWhole;
    if (long_piece || bytes_.size() + size > kKept) {
      if (!hand_on(bytes_.data(), bytes_.size())) return fail();
      bytes_.clear();
      if (long_piece) return hand_on(bytes, size) || fail();
    }
    // Grown as a vector grows, but never past kKept.
    if (bytes_.size() + size > bytes_.capacity()) {
      bytes_.reserve(std::min(std::max(2 * bytes_.capacity(), bytes_.size() + size), kKept));
    }
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    return true;
  }
  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  // Keeps the room, so that a stream of many pieces allocates once.
  void clear() { bytes_.clear(); }
  // Whether put() has returned false, after which the converter calls it no
  // more.
  bool failed() const { return failed_; }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }

  bool hand_on(const unsigned char* bytes, std::size_t size) const {
    return size == 0 || tw_hand_on(owner_, bytes, size) != 0;
  }

  const void* owner_;
  std::vector<unsigned char> bytes_;
  bool failed_ = false;
};

// The counts of a job, as the numbers JavaScript reads: doubles, which hold
// every count below 2^53 (8 PiB) exactly.
inline constexpr std::size_t kMostCounts = 9;
using Counts = std::array<double, kMostCounts>;

class Stream {
 public:
  Stream() : output(this) {}
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  virtual bool write(std::span<const unsigned char> bytes) = 0;
  virtual bool close() = 0;
  // Fills in the counts, in the order of their names.
  virtual void counts(Counts& into) const = 0;
  virtual std::size_t count_count() const = 0;
  virtual const char* count_name(std::size_t i) const = 0;
  virtual const ListingError* error() const { return nullptr; }
  // The fewest bytes the next write makes, or (to_end) the rest of the job
  // with its close: known before any input for a job that makes output of
  // its own, so that a caller who must have it in one piece is told at once
  // when it cannot be.
  virtual std::uint64_t least_output(bool /*to_end*/) const { return 0; }

  Collected output;
};

// Converter is Encoder, Decoder, Lister or Unlister, made on the stream's
// output with the kernel in use.
template <class Converter>
class JobStream final : public Stream {
 public:
  template <class... Args>
  explicit JobStream(Args... args) : converter_(output, args..., kernel_in_use()) {}
  JobStream(std::uint64_t leader, std::uint64_t trailer)
      : converter_(output, leader, trailer, kernel_in_use()), leader_(leader), trailer_(trailer) {}
  // False once the output has been refused, and after close, as a converter
  // says; an Unlister says false for a bad listing too, which error() tells
  // apart.
  bool write(std::span<const unsigned char> bytes) override {
    const bool written = converter_.write(bytes.data(), bytes.size());
    if constexpr (std::is_same_v<Converter, Unlister>) {
      return !closed_ && !output.failed();
    } else {
      return written;
    }
  }
  bool close() override {
    closed_ = true;
    const bool closed = converter_.close();
    if constexpr (std::is_same_v<Converter, Unlister>) {
      return !output.failed();
    } else {
      return closed;
    }
  }
  void counts(Counts& into) const override {
    const auto counts = converter_.counts();
    std::size_t i = 0;
    for (const auto& field : fields()) into.at(i++) = static_cast<double>(counts.*field.member);
  }
  std::size_t count_count() const override { return fields().size(); }
  const char* count_name(std::size_t i) const override { return fields()[i].name; }
  std::uint64_t least_output(bool to_end) const override {
    if constexpr (std::is_same_v<Converter, Encoder>) {
      // The leader not yet punched goes first, all of it with the first
      // write, which counts it among the blank frames; close punches the
      // closing frame and the trailer.
      const std::uint64_t leader = leader_ - std::min(leader_, converter_.counts().blank_frames);
      return to_end ? leader + 1 + trailer_ : leader;
    } else {
      return 0;
    }
  }
  const ListingError* error() const override {
    if constexpr (std::is_same_v<Converter, Unlister>) {
      return converter_.error();
    } else {
      return nullptr;
    }
  }

 private:
  static constexpr const auto& fields() {
    return count_fields<decltype(std::declval<const Converter&>().counts())>();
  }

  Converter converter_;
  std::uint64_t leader_ = 0;
  std::uint64_t trailer_ = 0;
  bool closed_ = false;
};

// The kernel the next stream takes; the best this engine runs until one is
// chosen.
std::string_view next_kernel;

}  // namespace

std::string_view kernel_in_use() {
  if (next_kernel.empty()) next_kernel = kernels().front();
  return next_kernel;
}

}  // namespace tapewise::web

using tapewise::web::Stream;

extern "C" {

// The kernels this engine runs, best first, by number.
// The names are the library's, each a whole C string. They are asked for
// afresh each time, rather than kept, so that no call leaves memory taken.
EMSCRIPTEN_KEEPALIVE int tw_kernel_count() { return static_cast<int>(tapewise::kernels().size()); }
EMSCRIPTEN_KEEPALIVE const char* tw_kernel_name(int i) {
  return tapewise::kernels()[static_cast<std::size_t>(i)].data();
}
// The kernel that streams made from now on take; false, and no change, for
// a name this engine does not run.
EMSCRIPTEN_KEEPALIVE bool tw_use_kernel(const char* name) {
  for (const std::string_view each : tapewise::kernels()) {
    if (each == name) {
      tapewise::web::next_kernel = each;
      return true;
    }
  }
  return false;
}
EMSCRIPTEN_KEEPALIVE const char* tw_kernel_in_use() {
  return tapewise::web::kernel_in_use().data();
}

EMSCRIPTEN_KEEPALIVE int tw_perline_default() { return tapewise::kPerlineDefault; }
EMSCRIPTEN_KEEPALIVE int tw_gap_default() { return tapewise::kGapDefault; }

EMSCRIPTEN_KEEPALIVE Stream* tw_encoder_new(double leader, double trailer) {
  return new tapewise::web::JobStream<tapewise::Encoder>(static_cast<std::uint64_t>(leader),
                                                         static_cast<std::uint64_t>(trailer));
}
EMSCRIPTEN_KEEPALIVE Stream* tw_decoder_new() {
  return new tapewise::web::JobStream<tapewise::Decoder>();
}
EMSCRIPTEN_KEEPALIVE Stream* tw_lister_new(int perline, int gap) {
  return new tapewise::web::JobStream<tapewise::Lister>(perline, gap);
}
EMSCRIPTEN_KEEPALIVE Stream* tw_unlister_new() {
  return new tapewise::web::JobStream<tapewise::Unlister>();
}

// 1 when the piece went well; 0 once the job has failed (a bad listing),
// and the error says where; -1 when the module's memory ran out; -2 when
// JavaScript refused output handed on (tw_hand_on), and knows why. After
// any but 1 the stream is of no more use.
EMSCRIPTEN_KEEPALIVE int tw_stream_write(Stream* stream, const unsigned char* bytes,
                                         std::size_t size) {
  try {
    if (!stream->write({bytes, size})) return -2;
    return stream->error() == nullptr ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE int tw_stream_close(Stream* stream) {
  try {
    if (!stream->close()) return -2;
    return stream->error() == nullptr ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
// The fewest bytes the next write makes (to_end 0), or all that is left
// with close (1).
EMSCRIPTEN_KEEPALIVE double tw_stream_least_output(Stream* stream, int to_end) {
  return static_cast<double>(stream->least_output(to_end != 0));
}
EMSCRIPTEN_KEEPALIVE const unsigned char* tw_stream_output(Stream* stream) {
  return stream->output.data();
}
EMSCRIPTEN_KEEPALIVE std::size_t tw_stream_output_size(Stream* stream) {
  return stream->output.size();
}
EMSCRIPTEN_KEEPALIVE void tw_stream_take(Stream* stream) { stream->output.clear(); }
// Writes the counts into into, as many as they have names.
EMSCRIPTEN_KEEPALIVE void tw_stream_counts(Stream* stream, double* into) {
  tapewise::web::Counts counts{};
  stream->counts(counts);
  std::copy_n(counts.begin(), stream->count_count(), into);
}
// The names of the counts that tw_stream_counts gives, in its order.
EMSCRIPTEN_KEEPALIVE int tw_stream_count_count(Stream* stream) {
  return static_cast<int>(stream->count_count());
}
EMSCRIPTEN_KEEPALIVE const char* tw_stream_count_name(Stream* stream, int i) {
  return stream->count_name(static_cast<std::size_t>(i));
}
// The error's whole message ("line L, column C: reason") and its place;
// null and zeros without one.
EMSCRIPTEN_KEEPALIVE const char* tw_stream_error(Stream* stream) {
  const tapewise::ListingError* error = stream->error();
  return error != nullptr ? error->what() : nullptr;
}
// The reason alone, without its place.
EMSCRIPTEN_KEEPALIVE const char* tw_stream_error_reason(Stream* stream) {
  const tapewise::ListingError* error = stream->error();
  return error != nullptr ? error->reason().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE double tw_stream_error_line(Stream* stream) {
  const tapewise::ListingError* error = stream->error();
  return error != nullptr ? static_cast<double>(error->line()) : 0;
}
EMSCRIPTEN_KEEPALIVE double tw_stream_error_column(Stream* stream) {
  const tapewise::ListingError* error = stream->error();
  return error != nullptr ? static_cast<double>(error->column()) : 0;
}
EMSCRIPTEN_KEEPALIVE void tw_stream_free(Stream* stream) { delete stream; }

}  // extern "C"
