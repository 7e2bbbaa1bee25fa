// The public face of the library: the converters behind their handles, the
// whole-buffer conversions, the reading of a listing back, and the names of
// the kernels.
#include "tapewise/tapewise.h"

#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter.h"
#include "jobs.h"
#include "kernel/kernels.h"

namespace tapewise {

const char* version() noexcept {
// Two macros are needed because # does not expand its argument. The outer one receives the version
// macros and expands them to their numbers first; the literals then join, so 1, 2 and 3 would give
// "1.2.3".
#define TAPEWISE_STRING(x) #x
#define TAPEWISE_VERSION_STRING(major, minor, patch) \
  TAPEWISE_STRING(major) "." TAPEWISE_STRING(minor) "." TAPEWISE_STRING(patch)
  return TAPEWISE_VERSION_STRING(TAPEWISE_VERSION_MAJOR, TAPEWISE_VERSION_MINOR,
                                 TAPEWISE_VERSION_PATCH);
#undef TAPEWISE_VERSION_STRING
#undef TAPEWISE_STRING
}

Sink::~Sink() = default;

bool StringSink::put(const unsigned char* bytes, std::size_t size) {
  // The size is passed along, so zero bytes in the output are kept.
  text.append(reinterpret_cast<const char*>(bytes), size);
  return true;
}

// Each State is a Converter for one kind of job under the name its handle declares, with the
// constructors taken over unchanged.
class Encoder::State : public Converter<Encoding> {
  using Converter::Converter;
};
class Decoder::State : public Converter<Decoding> {
  using Converter::Converter;
};
class Lister::State : public Converter<Listing> {
  using Converter::Converter;
};

Encoder::Encoder(Sink& sink, std::size_t leader, std::size_t trailer)
    : state_(std::make_unique<State>(sink, encoding(chosen_kernel(), leader, trailer))) {}
// The overloads that take a kernel name look it up with kernel_named(); those without one use
// chosen_kernel(). Otherwise they build the same state.
Encoder::Encoder(Sink& sink, std::uint64_t leader, std::uint64_t trailer, std::string_view kernel)
    : state_(std::make_unique<State>(sink, encoding(kernel_named(kernel), leader, trailer))) {}
Decoder::Decoder(Sink& sink) : state_(std::make_unique<State>(sink, decoding(chosen_kernel()))) {}
Decoder::Decoder(Sink& sink, std::string_view kernel)
    : state_(std::make_unique<State>(sink, decoding(kernel_named(kernel)))) {}
Lister::Lister(Sink& sink, int perline, int gap)
    : state_(std::make_unique<State>(sink, listing(chosen_kernel(), perline, gap))) {}
Lister::Lister(Sink& sink, int perline, int gap, std::string_view kernel)
    : state_(std::make_unique<State>(sink, listing(kernel_named(kernel), perline, gap))) {}

// A converter that has been moved from has no state, and does nothing.
// NOLINTBEGIN(bugprone-macro-parentheses): Type is a class name
#define TAPEWISE_HANDLE(Type)                                           \
  Type::Type(Type&& other) noexcept = default;                          \
  Type& Type::operator=(Type&& other) noexcept = default;               \
  Type::~Type() = default;                                              \
  bool Type::write(const unsigned char* bytes, std::size_t size) {      \
    return state_ != nullptr && state_->write({bytes, size});           \
  }                                                                     \
  bool Type::close() { return state_ != nullptr && state_->close(); }   \
  Type##Counts Type::counts() const {                                   \
    return state_ != nullptr ? state_->job().counts() : Type##Counts{}; \
  }
// These must come after the State classes, since destroying or moving a unique_ptr to State needs
// the complete type. The macro also pastes Counts onto the name, so a handle needs a matching
// counts type that can be made empty.
TAPEWISE_HANDLE(Encoder)
TAPEWISE_HANDLE(Decoder)
TAPEWISE_HANDLE(Lister)
#undef TAPEWISE_HANDLE
// NOLINTEND(bugprone-macro-parentheses)

namespace {

// "line L, column C: ", written without std::to_string, whose table of
// digits a shared library would otherwise export with it.
std::string place(std::size_t line, std::size_t column) {
  // Large enough for the longest result: 16 characters of fixed text, two numbers of up to 20
  // digits for a 64-bit size and the closing zero make 57.
  std::array<char, 64> text{};
  (void)std::snprintf(text.data(), text.size(), "line %zu, column %zu: ", line, column);
  return text.data();
}

}  // namespace

ListingError::ListingError(std::size_t line, std::size_t column, const std::string& reason)
    : std::runtime_error(place(line, column) + reason),
      line_(line),
      column_(column),
      reason_at_(std::string_view(what()).size() - reason.size()) {}
ListingError::~ListingError() = default;
std::size_t ListingError::line() const noexcept { return line_; }
std::size_t ListingError::column() const noexcept { return column_; }
std::string_view ListingError::reason() const noexcept {
  // A view into the exception's own message, valid only while this exception lives.
  return std::string_view(what()).substr(reason_at_);
}

// Written out rather than by TAPEWISE_HANDLE: a write also fails once the
// listing has gone wrong, with the Sink still fine.
class Unlister::State : public Converter<Unlisting> {
 public:
  using Converter::Converter;
  // The pointer leads into the job's own state, so it must not be used once the State is gone.
  const ListingError* error() const { return job().state.error ? &*job().state.error : nullptr; }
};

Unlister::Unlister(Sink& sink)
    : state_(std::make_unique<State>(sink, unlisting(chosen_kernel()))) {}
Unlister::Unlister(Sink& sink, std::string_view kernel)
    : state_(std::make_unique<State>(sink, unlisting(kernel_named(kernel)))) {}
Unlister::Unlister(Unlister&& other) noexcept = default;
Unlister& Unlister::operator=(Unlister&& other) noexcept = default;
Unlister::~Unlister() = default;
bool Unlister::write(const unsigned char* bytes, std::size_t size) {
  // The error is looked at after the write, so the very call that meets the bad text returns
  // false.
  return state_ != nullptr && state_->write({bytes, size}) && state_->error() == nullptr;
}
bool Unlister::close() {
  // Closing can fail in the same two ways, through the converter or through an error in the
  // listing.
  return state_ != nullptr && state_->close() && state_->error() == nullptr;
}
const ListingError* Unlister::error() const {
  // Null means that no error was found, or that the handle has been moved from.
  return state_ != nullptr ? state_->error() : nullptr;
}
UnlisterCounts Unlister::counts() const {
  return state_ != nullptr ? state_->job().counts() : UnlisterCounts{};
}

namespace {

// The whole input through a fresh converter, and its counts where asked for.
template <class Converter, class... Args>
std::string run(std::string_view input, decltype(std::declval<Converter&>().counts())* counts,
                Args... args) {
  StringSink sink;
  Converter converter(sink, args...);
  converter.write(input);
  // The converter is closed before the counts and the text are taken, so that both include
  // whatever closing adds.
  converter.close();
  if (counts != nullptr) *counts = converter.counts();
  // The text is a member of a local, which a plain return would copy, so it is moved explicitly.
  return std::move(sink.text);
}

}  // namespace

std::string encode(std::string_view text) { return run<Encoder>(text, nullptr); }

std::string encode(std::string_view text, std::size_t leader, std::size_t trailer) {
  return run<Encoder>(text, nullptr, leader, trailer);
}

std::string encode(std::string_view text, EncoderCounts& counts, std::size_t leader,
                   std::size_t trailer) {
  return run<Encoder>(text, &counts, leader, trailer);
}

std::string decode(std::string_view tape) { return run<Decoder>(tape, nullptr); }

std::string decode(std::string_view tape, DecoderCounts& counts) {
  return run<Decoder>(tape, &counts);
}

std::string list(std::string_view tape, int perline, int gap) {
  return run<Lister>(tape, nullptr, perline, gap);
}

std::string list(std::string_view tape, ListerCounts& counts, int perline, int gap) {
  return run<Lister>(tape, &counts, perline, gap);
}

// This does not go through run(), because the unlister has to be asked for its error before it is
// destroyed.
std::string unlist(std::string_view listing) {
  StringSink sink;
  Unlister unlister(sink);
  unlister.write(listing);
  unlister.close();
  // Throwing makes a copy, which outlives the unlister that holds the original. The text converted
  // before the error is discarded.
  if (const ListingError* error = unlister.error()) throw *error;
  return std::move(sink.text);
}

std::string_view kernel() { return chosen_kernel().name; }

std::vector<std::string_view> kernels() {
  std::vector<std::string_view> names;
  // The names keep the order of supported_kernels() and are views of the kernels' own names, not
  // copies.
  for (const Kernel* each : supported_kernels()) names.push_back(each->name);
  return names;
}

}  // namespace tapewise
