// tapewise._tapewise: the library as a Python module, re-exported by the
// package tapewise (python/tapewise/__init__.py). The API is the C++
// library's, in Python's terms; docs/python.md describes it, and
// python/tapewise/__init__.pyi gives its types.
//
// Input is any bytes-like object, taken through the buffer protocol without
// a copy and held until the call returns; a conversion of a large input
// runs with the GIL released. Output is bytes, or goes to a binary file
// object given as a converter's sink.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tapewise/assembler.h"
#include "tapewise/frame_reader.h"
#include "tapewise/loader_tape.h"
#include "tapewise/names.h"
#include "tapewise/octal.h"
#include "tapewise/places.h"
#include "tapewise/program_source.h"
#include "tapewise/program_tape.h"
#include "tapewise/tape_comparison.h"
#include "tapewise/tape_merge.h"
#include "tapewise/tape_report.h"
#include "tapewise/tapewise.h"

namespace py = pybind11;

namespace {

// Inputs at least this long are converted with the GIL released; shorter
// ones take less time than releasing and taking it back again.
constexpr std::size_t kReleaseFrom = std::size_t{64} << 10;
// A converter with a file as its sink hands it its output in pieces of
// about this size, so a long leader or a large input needs no more memory.
constexpr std::size_t kHandOverSize = std::size_t{1} << 20;

// An argument's name, given to its type as a template argument, so that
// the type's caster can say which argument is wrong.
template <std::size_t N>
struct Name {
  // Implicit, so that a string literal names the argument: Bytes<"data">.
  constexpr Name(const char (&name)[N]) {  // NOLINT(google-explicit-constructor)
    // N counts the terminating NUL, so "data" gives N = 5 and the copy ends in a NUL. The
    // characters themselves must be copied, because a pointer to a string literal is not allowed
    // as part of a template argument.
    std::copy_n(name, N, text);
  }
  // Public, because a class can serve as a template argument only when its data members are
  // public. Two names with the same characters are then the same argument and select the same
  // type.
  char text[N]{};
};

// Reads text up to its NUL, so the string has N - 1 characters for a plain literal. The string is
// built at run time, where an error message needs it.
template <Name N>
std::string name_of() {
  return N.text;
}

// A bytes-like object's bytes, held (and so kept alive, and a bytearray or
// mmap kept from being resized or closed) for as long as this lives: as an
// argument, until the call returns.
template <Name N>
class Bytes {
 public:
  // Leaves view_ unset and held_ false. pybind11 makes the object first, inside the argument's
  // caster, and fills it afterwards through hold().
  Bytes() = default;
  // Copying and moving are ruled out because a second object with the same Py_buffer would release
  // it a second time. Functions therefore take a Bytes by const reference, out of the caster that
  // owns it.
  Bytes(const Bytes&) = delete;
  Bytes& operator=(const Bytes&) = delete;
  Bytes(Bytes&&) = delete;
  Bytes& operator=(Bytes&&) = delete;
  ~Bytes() {
    // Releases only what hold() obtained, since view_ is uninitialized before that.
    // PyBuffer_Release needs the GIL, so a Bytes has to outlive any scope that lets the GIL go; an
    // argument does, as its caster is destroyed after the function has returned.
    if (held_) PyBuffer_Release(&view_);
  }

  // TypeError, naming the argument, for what is not a contiguous buffer.
  void hold(py::handle object) {
    // PyBUF_SIMPLE asks for one contiguous run of bytes without shape or strides, so a stepped
    // memoryview such as m[::2] fails here. To be called once for an object: a second call would
    // overwrite view_ before the first buffer was released.
    if (PyObject_GetBuffer(object.ptr(), &view_, PyBUF_SIMPLE) != 0) [[unlikely]] {
      refuse(object);
    }
    // Set only after success, as refuse() throws. The destructor then has nothing to release for a
    // refused object.
    held_ = true;
  }

  // Borrows the held memory and copies nothing, so the view must not be used after this object is
  // gone. Needs a successful hold() first, since view_ is read without a check.
  [[nodiscard]] std::string_view bytes() const {
    return {static_cast<const char*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }
  // The limit itself counts as large: 64 << 10 is 65536, so 65536 bytes run with the GIL released
  // and 65535 do not.
  [[nodiscard]] bool large() const { return static_cast<std::size_t>(view_.len) >= kReleaseFrom; }

 private:
  // Out of the way of every call that goes on.
  [[noreturn, gnu::cold, gnu::noinline]] static void refuse(py::handle object) {
    // The failed PyObject_GetBuffer left a Python exception set. It is cleared so that the
    // TypeError thrown next is the one the caller sees, with the argument's name in it.
    PyErr_Clear();
    throw py::type_error(name_of<N>() +
                         " must be a contiguous bytes-like object (bytes, bytearray, "
                         "memoryview, mmap), not '" +
                         Py_TYPE(object.ptr())->tp_name + "'");
  }

  // Filled in by PyObject_GetBuffer, and read only once it has been.
  Py_buffer view_;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  // Tells the destructor whether view_ has been filled in.
  bool held_ = false;
};
using Data = Bytes<"data">;

// A Python int within [low, high], or TypeError or ValueError that says so.
long long int_arg(py::handle value, const std::string& name, long long low, long long high) {
  // PyLong_Check takes int and its subclasses, so True passes and counts as 1. A float is refused
  // even when it is whole, and so is an object that merely offers __index__.
  if (!PyLong_Check(value.ptr())) {
    throw py::type_error(name + " must be an int, not '" + Py_TYPE(value.ptr())->tp_name + "'");
  }
  int overflow = 0;
  // A value too big for long long raises nothing: the result is -1 and overflow is set to 1 or -1.
  // With 2**70, number is -1 and overflow is 1.
  const long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  // overflow has to be looked at as well as number, because the -1 that stands in for an
  // overflowing value lies inside a range such as INT_MIN to INT_MAX and would pass as a real
  // argument.
  if (overflow != 0 || number < low || number > high) {
    throw py::value_error(name + " must be from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not " + py::str(value).cast<std::string>());
  }
  return number;
}

// A Python int within [Low, High].
template <Name N, long long Low, long long High>
struct Ranged {
  // Within [Low, High] once the caster has filled it in, so the bindings can narrow it with a
  // plain static_cast. The default of 0 only lasts until then.
  long long value = 0;
};
using Int = Ranged<"", INT_MIN, INT_MAX>;
using Word = Ranged<"word", 0, tapewise::kWordMask>;
using Address = Ranged<"address", 0, 0177777>;
using Start = Ranged<"start", 0, 0177777>;
using Field = Ranged<"field", 0, tapewise::kFields - 1>;
// The full range of a C++ int under an argument's name. It lets perline and gap be negative, which
// the Lister accepts, and makes the later cast to int lossless.
template <Name N>
using CInt = Ranged<N, INT_MIN, INT_MAX>;

// A Python int as a count of frames: TypeError for what is not an int,
// ValueError for one below 0 or too large to be a length.
template <Name N>
struct Count {
  // At most PY_SSIZE_T_MAX once loaded, which leaves the top bit of a size_t free: two counts can
  // be added without wrapping around.
  std::size_t value = 0;
};

// A kernel's name for one converter, or None (held as "") for the
// process's.
struct KernelName {
  // Owns its characters. A std::string_view made from it in a binding stays valid until that call
  // returns, as the caster holds this object.
  std::string name;
};

// A converter's sink: None, or a file object with write().
struct SinkFile {
  // An owned reference: the file object stays alive for as long as the SinkFile, or the Collector
  // it is moved into, has it.
  py::object file = py::none();
};

// Memory to punch, from a mapping (anything with items()) of address to
// word: addresses 0 to 0177777, of which the low 12 bits count, each once;
// words 0 to 0777777.
struct MemoryWords {
  // Filled in by the caster below, which checks each address and word before it is loaded.
  tapewise::ProgramMemory memory;
};

// A returned object, and the type its signature shows for it.
template <Name T>
class Typed : public py::object {
 public:
  // Takes over the reference and checks nothing, so T is a claim the caller has to make true. The
  // text in T has no effect on the object: it shows only in the signature that pybind11 writes.
  explicit Typed(py::object made) : py::object(std::move(made)) {}
};

}  // namespace

namespace pybind11::detail {

template <Name N>
struct type_caster<Bytes<N>> {
  // The macro declares the member value, which load() fills in and pybind11 passes to the
  // function. The second argument is the type name shown in signatures.
  PYBIND11_TYPE_CASTER(Bytes<N>, const_name("Buffer"));
  // Either returns true or throws. Returning false would make pybind11 try the next overload and
  // end in its general "incompatible function arguments" error, which does not say which argument
  // was wrong.
  bool load(handle source, bool /*convert*/) {
    value.hold(source);
    return true;
  }
};

template <Name N, long long Low, long long High>
struct type_caster<Ranged<N, Low, High>> {
  using Value = Ranged<N, Low, High>;
  // The alias Value is needed here: written out, Ranged<N, Low, High> has commas that the macro
  // would take as separators between its own arguments.
  PYBIND11_TYPE_CASTER(Value, const_name("int"));
  bool load(handle source, bool /*convert*/) {
    // As for a buffer, a wrong value throws from here with the argument's name, so the function
    // itself never sees a number outside [Low, High].
    value.value = int_arg(source, name_of<N>(), Low, High);
    return true;
  }
};

template <Name N>
struct type_caster<Count<N>> {
  PYBIND11_TYPE_CASTER(Count<N>, const_name("int"));
  bool load(handle source, bool /*convert*/) {
    // Not done through int_arg(), because the messages differ: a count below 0 and one too large
    // are told apart here, and no upper limit is quoted.
    const std::string argument = name_of<N>();
    if (!PyLong_Check(source.ptr())) {
      throw type_error(argument + " must be an int, not '" + Py_TYPE(source.ptr())->tp_name + "'");
    }
    int overflow = 0;
    const long long count = PyLong_AsLongLongAndOverflow(source.ptr(), &overflow);
    // Two ways to be negative: overflow is -1 for something like -2**70, and otherwise count holds
    // the number itself. count is looked at only when overflow is 0, because an overflowing value
    // also comes back as -1 and 2**70 would be reported as negative.
    if (overflow < 0 || (overflow == 0 && count < 0)) {
      throw value_error(argument + " must be 0 or more, not " + str(source).cast<std::string>());
    }
    // After the check above, count is 0 or more unless overflow is positive, so the cast to
    // unsigned keeps its value. The second half matters where Py_ssize_t is narrower than long
    // long; where both have 64 bits, only an overflow can be too large.
    if (overflow > 0 || static_cast<unsigned long long>(count) > PY_SSIZE_T_MAX) {
      throw value_error(argument + " is too large: " + str(source).cast<std::string>());
    }
    value.value = static_cast<std::size_t>(count);
    return true;
  }
};

template <>
struct type_caster<KernelName> {
  PYBIND11_TYPE_CASTER(KernelName, const_name("Optional[str]"));
  bool load(handle source, bool /*convert*/) {
    // None leaves name empty, which the converters read as the process's own choice of kernel.
    if (source.is_none()) return true;
    if (!PyUnicode_Check(source.ptr())) {
      throw type_error(std::string("kernel must be None or a str, not '") +
                       Py_TYPE(source.ptr())->tp_name + "'");
    }
    // Whether the name is a known kernel is not checked here. The converter's constructor does
    // that, and its std::invalid_argument reaches Python as a ValueError.
    value.name = source.cast<std::string>();
    return true;
  }
};

template <>
struct type_caster<SinkFile> {
  PYBIND11_TYPE_CASTER(SinkFile, const_name("Optional[BinaryFile]"));
  bool load(handle source, bool /*convert*/) {
    // Only asks that an attribute write exists. Whether it can be called, and what it returns,
    // comes out when the Collector first hands bytes over.
    if (!source.is_none() && !hasattr(source, "write")) {
      throw type_error(
          std::string("sink must be None or a binary file object with write(), not '") +
          Py_TYPE(source.ptr())->tp_name + "'");
    }
    // Borrowing adds a reference of its own, so the file outlives the argument it came in.
    value.file = reinterpret_borrow<object>(source);
    return true;
  }
};

template <>
struct type_caster<MemoryWords> {
  PYBIND11_TYPE_CASTER(MemoryWords, const_name("Mapping[int, int]"));
  bool load(handle source, bool /*convert*/) {
    // Anything with items() will do, not just a dict. The error is raised here so that a list of
    // pairs, say, is told what was expected.
    if (!hasattr(source, "items")) {
      throw type_error(std::string("memory must be a mapping of address to word, not '") +
                       Py_TYPE(source.ptr())->tp_name + "'");
    }
    tapewise::ProgramMemory& memory = value.memory;
    // Iterates over whatever items() returns, and stops at the first bad pair by throwing. The
    // half-filled memory is then dropped with the caster.
    for (const handle item : source.attr("items")()) {
      const auto pair = reinterpret_borrow<tuple>(item);
      const auto address =
          static_cast<std::uint32_t>(int_arg(pair[0], "an address in memory", 0, 0177777));
      // 0777777 is 18 bits, the size of a PDP-1 word. Larger and negative values are refused and
      // not masked.
      const auto word =
          static_cast<std::uint32_t>(int_arg(pair[1], "a word in memory", 0, 0777777));
      // A dict cannot repeat a key, but two keys can mean one place: 0100 and 010100 share the low
      // twelve bits 0100, so the second is refused and reported as 64. The test has to come before
      // load(), which would mark the address as loaded.
      if (memory.loaded(address)) {
        throw value_error("memory gives address " + std::to_string(address & 07777) +
                          " (decimal) twice: only the low 12 bits of an address count");
      }
      memory.load(address, word);
    }
    return true;
  }
};

template <Name T>
struct handle_type_name<Typed<T>> {
  // pybind11 reads this name when it writes a signature, so a function returning Typed<"bytes"> is
  // shown as returning bytes. Without the specialization it would find no more than the base
  // class's plain object.
  static constexpr auto name = const_name(T.text);
};

}  // namespace pybind11::detail

namespace {

// The GIL released for the life of this, when asked to be.
class MaybeReleased {
 public:
  // To be constructed with the GIL held. When release is true, code in the scope must not touch a
  // Python object unless it takes the GIL back, as Collector::put() does. The destructor takes it
  // back on leaving, also when an exception passes through.
  explicit MaybeReleased(bool release) {
    if (release) released_.emplace();
  }

 private:
  // gil_scoped_release acts in its constructor and cannot be copied, so making it conditional
  // needs an optional that is filled in place. Left empty, it does nothing.
  std::optional<py::gil_scoped_release> released_;
};

// A converter's state is for one call at a time, and a call may run with
// the GIL released: each call that touches it holds its lock, so calls from
// two threads take turns, each whole. A thread waits for the lock with the
// GIL released, because the holder may need the GIL to hand its output to
// the sink. A call from the thread that holds it, from the sink's write()
// in the middle of a piece, is refused: the converter is not between
// pieces, and waiting would wait for itself.
class CallLock {
 public:
  // Keeps the pointer and does not copy the text, so name must outlive the lock. The streams here
  // pass string literals.
  explicit CallLock(const char* name) : name_(name) {}

  class Held {
   public:
    // Needs the GIL on entry and has it again on return. When it throws, the mutex has not been
    // taken, and no Held exists whose destructor would unlock it.
    explicit Held(CallLock& lock) : lock_(lock) {
      const std::thread::id self = std::this_thread::get_id();
      // Has to come before try_lock(), because trying a std::mutex that the same thread already
      // owns is undefined behaviour. Relaxed order is enough: the question is only whether this
      // thread stored its own id, and a thread sees its own stores in order.
      if (lock.holder_.load(std::memory_order_relaxed) == self) {
        PyErr_Format(PyExc_RuntimeError,
                     "the %s is in the middle of a call: it cannot be used from its sink's "
                     "write()",
                     lock.name_);
        throw py::error_already_set();
      }
      // The uncontended case takes the mutex straight away and keeps the GIL. Only when another
      // thread has it is the cost of giving up the GIL paid.
      if (!lock.mutex_.try_lock()) {
        // Waiting with the GIL held would deadlock: the holder may be inside put(), waiting for
        // the GIL to call the sink. At the end of this scope the thread owns the mutex and waits
        // for the GIL, which is harmless, since a thread that finds the mutex taken gives the GIL
        // up.
        const py::gil_scoped_release released;
        lock.mutex_.lock();
      }
      // Stored only once the mutex is owned; earlier it would overwrite the id of the thread still
      // holding it.
      lock.holder_.store(self, std::memory_order_relaxed);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Held(Held&&) = delete;
    Held& operator=(Held&&) = delete;
    ~Held() {
      // Cleared before the unlock. The other way round, the next thread could take the mutex and
      // store its id, and this store would then wipe it out, so that a call from that thread's own
      // sink would no longer be recognized.
      lock_.holder_.store(std::thread::id{}, std::memory_order_relaxed);
      lock_.mutex_.unlock();
    }

   private:
    CallLock& lock_;
  };

 private:
  const char* name_;
  std::mutex mutex_;
  // Only the holder sets its own id here, so a thread that finds its own
  // id holds the lock.
  std::atomic<std::thread::id> holder_{};
};

// A stream's method as bound: the call holds the stream's lock. What it
// returns is returned as an As, where one is given, for the type its
// signature shows.
template <class As = void, class Class, class Result, class... Args>
auto locked(Result (Class::*method)(Args...)) {
  // pybind11 takes the bound type from the lambda's first parameter. Args are the method's own
  // parameter types, so a const Data& stays a reference and the noncopyable buffer is not copied.
  return [method](Class& self, Args... args) {
    // Lives until the return value is complete, the wrapping in As included. A method that raises
    // releases the lock on the way out.
    const CallLock::Held held(self.lock());
    if constexpr (std::is_void_v<As>) {
      return (self.*method)(args...);
    } else {
      return As((self.*method)(args...));
    }
  };
}
template <class As = void, class Class, class Result, class... Args>
auto locked(Result (Class::*method)(Args...) const) {
  // A pointer to a const method has a type of its own and needs this second overload. self is
  // still not const, because lock() hands out a lock that the call changes.
  return [method](Class& self, Args... args) {
    const CallLock::Held held(self.lock());
    if constexpr (std::is_void_v<As>) {
      return (self.*method)(args...);
    } else {
      return As((self.*method)(args...));
    }
  };
}

// Where a converter's bytes go: into memory, to be returned as bytes, or,
// given a file object, to its write() in pieces. put() may run with the GIL
// released; it takes the GIL to write to the file, and keeps a failure, of
// memory or of the file, for the caller to raise once it has the GIL.
class Collector final : public tapewise::Sink {
 public:
  // Without a file, or with None, the bytes stay in text_ until take() returns them. With a file,
  // text_ is only a buffer on the way to its write().
  explicit Collector(py::object file = py::none()) : file_(std::move(file)) {}

  // Returning false is how a failure reaches the converter, which then makes no more calls.
  // Exceptions are caught here and do not travel back through the conversion.
  bool put(const unsigned char* bytes, std::size_t size) override {
    try {
      text_.append(reinterpret_cast<const char*>(bytes), size);
    } catch (const std::exception&) {  // std::bad_alloc or std::length_error
      // Only a flag, because the GIL may be released at this point and no Python exception can be
      // set. raise_failure() turns it into a MemoryError later.
      out_of_memory_ = true;
      return false;
    }
    // The limit is tested after the append, so a piece can exceed 1048576 bytes: with 1048000
    // waiting and 4096 arriving, 1052096 go out together. Less than the limit waits here for the
    // next put() or for take().
    if (!file_.is_none() && text_.size() >= kHandOverSize) {
      // Works whether the conversion runs with the GIL released or held. It is given back, if it
      // was taken, when this function returns.
      const py::gil_scoped_acquire acquire;
      return hand_over();
    }
    return true;
  }

  // Room for the bytes a conversion will make, so that they are not copied
  // as the buffer grows; MemoryError where there is none.
  void expect(std::size_t size) {
    // With a file the buffer is emptied from time to time, so room for the whole output would be
    // wasted.
    if (!file_.is_none()) return;
    try {
      // An estimate is enough: if the output turns out longer, append() grows the string. Needs
      // the GIL, because a failure is raised at once as a Python exception; callers therefore
      // reserve before they release it.
      text_.reserve(text_.size() + size);
    } catch (const std::exception&) {
      PyErr_Format(PyExc_MemoryError, "no memory for the %zu bytes of the output", size);
      throw py::error_already_set();
    }
  }

  // With the GIL: what the conversion made since the last call, as bytes,
  // or, with a file, the count of bytes it has written since. Raises the
  // failure of a put(), once.
  py::object take() {
    const bool to_file = !file_.is_none();
    // Sends the rest that put() left under the limit, so a stream's write() or close() returns
    // with its output in the file. After a failure nothing more is sent.
    if (to_file && !text_.empty() && !failed_) hand_over();
    // Comes before any result is built, so a call whose output is incomplete raises and does not
    // return a part of it.
    raise_failure();
    // The exchange sets the count back to 0, so two calls that write 5 and 3 bytes return 5 and 3,
    // not 5 and 8.
    if (to_file) return py::int_(std::exchange(written_, 0));
    // Copies the bytes into a Python object; text_ is then emptied so that the next call returns
    // only its own output.
    py::bytes result(text_.data(), text_.size());
    text_.clear();
    return result;
  }

  // Stays true for good once set, which is how a stream knows to refuse further input. Running out
  // of memory sets it in raise_failure(), so it is up to date after take(), not directly after
  // put().
  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] bool to_file() const { return !file_.is_none(); }

 private:
  // With the GIL: the bytes kept to the file, all of them, as a raw file's
  // short writes need.
  bool hand_over() {
    // A failure is caught and stored, not thrown, since the caller may be put() in the middle of a
    // conversion without the GIL. It is raised from take() once the conversion has come back.
    try {
      const py::object write = file_.attr("write");
      std::size_t at = 0;
      // Goes on until write() has taken everything: if it takes 4 of 10 bytes, at becomes 4 and
      // the next call gets the other 6.
      while (at < text_.size()) {
        // The view lies over text_ itself, without a copy, so text_ must not change while write()
        // runs. The stream's CallLock sees to that: a call back into the same converter is
        // refused.
        const py::object wrote = write(py::memoryview::from_memory(
            text_.data() + at, static_cast<py::ssize_t>(text_.size() - at)));
        if (wrote.is_none()) break;  // a raw file that takes all or says nothing
        // A result that is not a count, a str for example, makes the cast throw; the second
        // handler below turns that into a ValueError.
        const auto count = wrote.cast<std::size_t>();
        // A count of 0 would repeat this loop for ever, and one beyond the bytes offered would
        // carry at past the end of text_. Both are reported as errors of the sink.
        if (count == 0 || count > text_.size() - at) {
          throw py::value_error("the sink's write() took " + std::to_string(count) + " of " +
                                std::to_string(text_.size() - at) + " bytes");
        }
        at += count;
      }
      // Added only when the whole buffer is out, so the bytes of a buffer that failed halfway are
      // not in the count.
      written_ += text_.size();
      text_.clear();
      return true;
    } catch (py::error_already_set& error) {
      // The sink's own exception is kept as it is, type and traceback included. This handler must
      // stand before the next, because error_already_set is a std::exception too.
      error_.emplace(std::move(error));
    } catch (const std::exception& error) {
      error_.emplace(PyExc_ValueError, error.what());
    }
    // What could not be written is dropped and failed_ stays set, so neither take() nor a later
    // call tries to send it again.
    text_.clear();
    failed_ = true;
    return false;
  }

  // A kept failure as a Python exception.
  void raise_failure() {
    // Looked at before error_, and cleared as it is raised: a failure is reported once, while
    // failed_ keeps the converter shut.
    if (out_of_memory_) {
      out_of_memory_ = false;
      failed_ = true;
      text_.clear();
      // Gives the memory back before the exception is built, as that needs memory as well.
      text_.shrink_to_fit();
      PyErr_SetString(PyExc_MemoryError, "no memory for more of the output");
      throw py::error_already_set();
    }
    if (error_) {
      // Both halves are moved into locals and error_ is emptied before anything is thrown, because
      // a throw leaves the function and the same failure would otherwise be raised again by the
      // next take().
      const std::optional<std::pair<py::handle, std::string>> own = std::move(error_->own);
      std::optional<py::error_already_set> python = std::move(error_->python);
      error_.reset();
      // Throws the sink's exception on, so the caller of write() sees the OSError, or whatever
      // else the file raised, and not a replacement.
      if (python) throw std::move(*python);
      PyErr_SetString(own->first.ptr(), own->second.c_str());
      throw py::error_already_set();
    }
  }

  // A failure of the file's write(): the exception it raised, or one of ours.
  struct Failure {
    // The two constructors fill one optional each, so a Failure holds either the sink's exception
    // or a type with a message, never both. raise_failure() relies on that when it reads own after
    // finding python empty.
    explicit Failure(py::error_already_set&& error) : python(std::move(error)) {}
    Failure(py::handle type, std::string what) : own(std::make_pair(type, std::move(what))) {}
    std::optional<py::error_already_set> python;
    std::optional<std::pair<py::handle, std::string>> own;
  };

  py::object file_;
  std::string text_;
  // Bytes the file has taken since the last take(); stays 0 without a file.
  std::size_t written_ = 0;
  bool out_of_memory_ = false;
  bool failed_ = false;
  // Set with the GIL held in hand_over() and emptied by raise_failure(). It holds the failure
  // across the time in which the conversion runs on without the GIL.
  std::optional<Failure> error_;
};

// --- The counts: objects with the C++ fields, a repr and equality.

template <class Counts>
void bind_counts(py::module_& module, const char* name, const char* doc) {
  py::class_<Counts> counts(module, name, doc);
  // The attributes, the repr, the comparison and as_dict() all walk count_fields(), so a field
  // listed there shows up in the four of them together.
  for (const auto& field : tapewise::count_fields<Counts>())
    counts.def_readonly(field.name, field.member);
  // Captures the pointer, not the text, so name must live as long as the module; the callers pass
  // literals.
  counts.def("__repr__", [name](const Counts& self) {
    std::string text = std::string(name) + "(";
    // Empty before the first field and ", " after it, which gives "Name(a=1, b=2)" without a comma
    // at either end.
    const char* separator = "";
    for (const auto& field : tapewise::count_fields<Counts>()) {
      text += separator + std::string(field.name) + "=" + std::to_string(self.*field.member);
      separator = ", ";
    }
    return text + ")";
  });
  counts.def(
      "__eq__",
      [](const Counts& self, const Counts& other) {
        // Two counts are equal when each field is. py::is_operator() below makes a comparison with
        // another type return NotImplemented, so Python answers False and does not raise a
        // TypeError.
        return std::ranges::all_of(tapewise::count_fields<Counts>(), [&](const auto& field) {
          return self.*field.member == other.*field.member;
        });
      },
      py::is_operator(), py::arg("other"));
  counts.def(
      "as_dict",
      [](const Counts& self) {
        py::dict dict;
        for (const auto& field : tapewise::count_fields<Counts>())
          dict[field.name] = self.*field.member;
        return dict;
      },
      "The counts as a dict, field name to count, in the order of the fields.");
  // Objects that compare by value must not hash by identity, or equal ones could land in different
  // places of a set. With None here, hash() raises TypeError.
  counts.attr("__hash__") = py::none();
}

// --- ListingError, a ValueError with the line, the column and the reason.

PyObject* listing_error_type = nullptr;

// Makes a new exception object on each call by calling the Python class with the message and then
// adding the attributes. Needs the GIL, and the class must have been registered by the module's
// initialization.
py::object listing_error(const tapewise::ListingError& error) {
  py::object instance = py::reinterpret_borrow<py::object>(listing_error_type)(error.what());
  instance.attr("line") = error.line();
  instance.attr("column") = error.column();
  instance.attr("reason") = std::string(error.reason());
  return instance;
}

[[noreturn]] void raise(const py::object& instance) {
  // Sets the finished instance, not a type and a message, so the attributes added to it reach the
  // caller's except clause.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(instance.ptr())), instance.ptr());
  throw py::error_already_set();
}

// --- The whole-buffer functions.

template <class Converter, class... Args>
py::object convert(const Data& input, bool with_counts, std::size_t expected, Args... args) {
  // Declared before the converter, which keeps a reference to it, and outside the block, so that
  // it can be emptied after the GIL is back.
  Collector collector;
  // The type follows from what the converter's counts() returns. It is declared out here because
  // the converter is gone by the time the tuple is made.
  decltype(std::declval<Converter&>().counts()) counts;
  // Before the GIL is released, since running out of memory raises a Python exception here.
  collector.expect(expected);
  {
    const MaybeReleased released(input.large());
    Converter converter(collector, args...);
    // The results of write() and close() are not looked at. If the Collector failed, it has kept
    // the reason, and take() raises it below.
    converter.write(input.bytes());
    converter.close();
    counts = converter.counts();
  }
  // After the block, because building the bytes object needs the GIL. Throws if the conversion
  // failed, so no counts are returned for an incomplete output.
  py::object result = collector.take();
  if (with_counts) return py::make_tuple(result, counts);
  return result;
}

Typed<"bytes"> unlist(const Data& input) {
  Collector collector;
  std::optional<tapewise::ListingError> error;
  // Six digits become three frames, so half the listing's length is enough for words. A dot is one
  // byte in and one byte out: a listing of mostly dots outgrows this and the buffer is enlarged on
  // the way.
  collector.expect(input.bytes().size() / 2);
  {
    const MaybeReleased released(input.large());
    tapewise::Unlister unlister(collector);
    unlister.write(input.bytes());
    unlister.close();
    // Copied, because the pointer leads into the unlister, which ends with this block. The
    // exception object is made later, with the GIL.
    if (const tapewise::ListingError* found = unlister.error()) error.emplace(*found);
  }
  // Taken even when the listing is wrong, so that a failure of memory is raised first. The tape up
  // to the error is then dropped; only the streaming Unlister hands it out.
  py::object result = collector.take();
  if (error) raise(listing_error(*error));
  return Typed<"bytes">(result);
}

// --- The converters, as streams.

template <class Converter>
class Stream {
 public:
  template <class... Args>
  Stream(const char* name, SinkFile sink, Args... args)
      : name_(name),
        lock_(name),
        collector_(std::move(sink.file)),
        converter_(collector_, args...) {}

  // Returns what this piece made, and nothing is held back for a later call except the state
  // inside the converter. A failing sink raises from after(), in the call in which it failed.
  py::object write(const Data& input) {
    check_open("write to");
    {
      // Ends before after() runs, which needs the GIL again to build its result.
      const MaybeReleased released(input.large());
      converter_.write(input.bytes());
    }
    return after();
  }

  py::object close() {
    // A second close(), or one after the sink failed, makes nothing and raises nothing. The stream
    // still counts as closed from then on, so a with block can close one that has already reported
    // its failure.
    if (closed_ || collector_.failed()) {
      closed_ = true;
      return empty();
    }
    // Set before the end is converted: if the sink fails on the last bytes, after() raises and the
    // stream is closed all the same, and calling close() again returns the empty result.
    closed_ = true;
    converter_.close();
    return after();
  }

  [[nodiscard]] auto counts() const { return converter_.counts(); }
  [[nodiscard]] bool closed() const { return closed_; }
  // Hands out the converter itself, for the Unlister to ask for its error. To be used only while
  // the stream's lock is held, as the methods bound through locked() do.
  Converter& converter() { return converter_; }
  Collector& collector() { return collector_; }
  CallLock& lock() { return lock_; }

  // What the Unlister needs: the bytes made so far, before it raises.
  py::object after() { return collector_.take(); }
  // The kind of result stays the one that write() gives: 0 with a file as the sink, b"" without.
  py::object empty() const {
    if (collector_.to_file()) return py::int_(0);
    return py::bytes();
  }
  void check_open(const char* what) const {
    if (closed_ || collector_.failed()) [[unlikely]] {
      refuse(what);
    }
  }

 private:
  // Out of the way of every write() that goes on.
  [[noreturn, gnu::cold, gnu::noinline]] void refuse(const char* what) const {
    // Closed is asked first, so a stream that failed and was then closed says "cannot write to a
    // closed Encoder". One that only failed says "cannot write to Encoder: it stopped when its
    // sink failed".
    if (closed_) throw py::value_error(std::string("cannot ") + what + " a closed " + name_);
    throw py::value_error(std::string("cannot ") + what + " " + name_ +
                          ": it stopped when its sink failed");
  }

  const char* name_;
  // The mutex inside makes a Stream impossible to copy or move, which is why the bindings build it
  // in place behind a unique_ptr.
  CallLock lock_;
  // Must stay declared before converter_, which is constructed with a reference to it. Members are
  // destroyed in reverse order, so the converter goes first and the sink outlives it.
  Collector collector_;
  Converter converter_;
  bool closed_ = false;
};

using EncoderStream = Stream<tapewise::Encoder>;
using DecoderStream = Stream<tapewise::Decoder>;
using ListerStream = Stream<tapewise::Lister>;

// The Unlister raises ListingError from the write() or close() that finds
// the listing wrong, with the tape up to the error written to the file, or
// without one in the exception's tape; from then on it adds nothing.
class UnlisterStream {
 public:
  UnlisterStream(SinkFile sink, std::string_view kernel)
      : stream_("Unlister", std::move(sink), kernel) {}

  py::object write(const Data& data) {
    // The error has been raised once. Later pieces are accepted and make nothing, while writing to
    // a closed stream, or to one whose sink failed, is still refused.
    if (error_reported_) {
      stream_.check_open("write to");
      return stream_.empty();
    }
    // The bytes come out before the error is looked at, so they can travel with the exception. If
    // the sink fails in the same call, its exception is raised here and check() is not reached.
    py::object made = stream_.write(data);
    check(made);
    return made;
  }
  py::object close() {
    // Keeps a second close() from looking at the error again, so an error found by the first is
    // not raised twice.
    if (stream_.closed()) return stream_.empty();
    py::object made = stream_.close();
    // After an error was raised from write(), closing is quiet. Otherwise the end of the listing
    // may be the error itself, as when it stops after three digits of a word.
    if (!error_reported_) check(made);
    return made;
  }
  [[nodiscard]] tapewise::UnlisterCounts counts() const { return stream_.counts(); }
  [[nodiscard]] bool closed() const { return stream_.closed(); }
  CallLock& lock() { return stream_.lock(); }
  // Builds a fresh exception object for each question, with line, column and reason but without
  // the tape attribute, which only a raised one gets.
  [[nodiscard]] py::object error() {
    const tapewise::ListingError* error = stream_.converter().error();
    if (error == nullptr) return py::none();
    return listing_error(*error);
  }

 private:
  void check(const py::object& made) {
    const tapewise::ListingError* error = stream_.converter().error();
    if (error == nullptr) return;
    // Set before the raise, as nothing after it runs. This is what makes the error come up in one
    // call only.
    error_reported_ = true;
    py::object instance = listing_error(*error);
    // With a file, made is the number of bytes written and the bytes are already in the file, so
    // the attribute is empty bytes. Without one, it is what this call made, not what earlier calls
    // returned.
    instance.attr("tape") = stream_.collector().to_file() ? py::bytes() : made;
    raise(instance);
  }

  Stream<tapewise::Unlister> stream_;
  bool error_reported_ = false;
};

// --- Program tapes.

// Keeps the parts and faults the reader tells of, until they are taken.
class Collecting final : public tapewise::ProgramListener {
 public:
  // Copies what it is told of into plain C++ vectors and touches no Python object, so the reader
  // may call it with the GIL released.
  void part(const tapewise::ProgramPart& part) override { parts.push_back(part); }
  void fault(const tapewise::ProgramFault& fault) override { faults.push_back(fault); }
  std::vector<tapewise::ProgramPart> parts;
  std::vector<tapewise::ProgramFault> faults;
};

// Memory as a dict: each loaded address, the field's first address added,
// to its word.
py::dict memory_dict(const tapewise::ProgramMemory& memory) {
  py::dict dict;
  // Goes through the whole field in ascending order, and a dict keeps insertion order, so the keys
  // come out sorted. An address that was not loaded is left out, which sets it apart from one
  // loaded with 0.
  for (std::uint32_t address = 0; address < tapewise::kFieldWords; ++address) {
    if (memory.loaded(address)) dict[py::int_(memory.base() + address)] = memory.word(address);
  }
  return dict;
}

struct PyProgram {
  std::vector<tapewise::ProgramPart> parts;
  std::vector<tapewise::ProgramFault> faults;
  std::optional<std::uint32_t> start;
  std::optional<std::uint32_t> known_start;
  // A Python object among C++ fields: a PyProgram can be made, copied and destroyed only with the
  // GIL held.
  py::dict memory;
  tapewise::ProgramCounts counts;
  unsigned field = 0;
  bool intact = false;
};

PyProgram read_program(const Data& input, Field field_number) {
  const auto field = static_cast<unsigned>(field_number.value);
  // An optional, because the program is made in a scope without the GIL and used after it. Reading
  // fills it in with emplace().
  std::optional<tapewise::Program> program;
  {
    const MaybeReleased released(input.large());
    program.emplace(tapewise::read_program(input.bytes(), field));
  }
  // Asked before the faults are moved out, which would leave none to see.
  const bool intact = program->intact();
  // The order must follow the members of PyProgram. memory_dict() makes Python objects, which is
  // why all of this stands after the block that released the GIL.
  return PyProgram{std::move(program->parts),
                   std::move(program->faults),
                   program->start,
                   program->known_start,
                   memory_dict(program->memory),
                   program->counts,
                   field,
                   intact};
}

class ProgramReaderStream {
 public:
  // The reader reports to listener_, so listener_ is declared before it and outlives it. field is
  // kept separately to answer the property.
  explicit ProgramReaderStream(unsigned field) : reader_(listener_, field), field_(field) {}

  py::tuple write(const Data& input) {
    if (closed_) throw py::value_error("cannot write to a closed ProgramReader");
    {
      const MaybeReleased released(input.large());
      // Parts and faults gather in listener_ while the GIL is released, and become Python objects
      // in take(), after the block.
      reader_.write(input.bytes());
    }
    return take();
  }
  py::tuple close() {
    // The reader is ended once, while take() runs each time: on a second call the lists are
    // already empty and the result is ([], []).
    if (!closed_) reader_.close();
    closed_ = true;
    return take();
  }
  [[nodiscard]] std::optional<std::uint32_t> start() const { return reader_.start(); }
  [[nodiscard]] std::optional<std::uint32_t> known_start() const { return reader_.known_start(); }
  // Builds a new dict from the whole memory on each access, so asking once and keeping the result
  // is cheaper than asking in a loop. Changing the dict does not change the reader.
  [[nodiscard]] py::dict memory() const { return memory_dict(reader_.memory()); }
  [[nodiscard]] tapewise::ProgramCounts counts() const { return reader_.counts(); }
  [[nodiscard]] unsigned field() const { return field_; }
  [[nodiscard]] bool closed() const { return closed_; }
  CallLock& lock() { return lock_; }

 private:
  py::tuple take() {
    // The exchange leaves empty vectors behind, so each part and fault is returned by one call
    // only.
    py::tuple found =
        py::make_tuple(std::exchange(listener_.parts, {}), std::exchange(listener_.faults, {}));
    return found;
  }

  CallLock lock_{"ProgramReader"};
  // Must stay above reader_, which is constructed with a reference to it.
  Collecting listener_;
  tapewise::ProgramReader reader_;
  unsigned field_;
  bool closed_ = false;
};

// A kind's name in Python, as an enum's member: its id in capitals,
// "READ_IN" for "read_in".
template <class Kind>
std::string member_name(Kind kind) {
  std::string name = tapewise::kind_id(kind);
  // Changes only the letters a to z, whatever the locale; underscores and digits stay, as a
  // member's name needs them.
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

// A kind as a Python enum, its members named from its ids, each with its
// id as well.
template <class Kind>
void bind_kind(py::module_& module, const char* name, const char* doc) {
  py::enum_<Kind> kinds(module, name, doc);
  // Members come from the library's own table, so a kind added there appears in the Python enum
  // without a change here.
  for (const auto& entry : tapewise::kind_names<Kind>()) {
    kinds.value(member_name(entry.kind).c_str(), entry.kind);
  }
  kinds.def_property_readonly(
      "id", [](Kind kind) { return tapewise::kind_id(kind); },
      "The kind's id, as tapewise.js gives it: it stays the same from one version to the next.");
}

// --- What each frame means, and where each byte goes.

// Per-frame answers as Python objects: bytes for those of a byte each, an
// array.array of the type code for wider ones, each a copy of the vector.
py::bytes bytes_of(const std::vector<unsigned char>& values) {
  // The length is passed along, so bytes of value 0 inside the vector are kept. Needs the GIL,
  // like the other function below.
  return {reinterpret_cast<const char*>(values.data()), values.size()};
}
template <class Value>
py::object array_of(const char* code, const std::vector<Value>& values) {
  // The codes in use here, "I" and "Q", are unsigned; a signed vector would show its negative
  // values as large numbers.
  static_assert(std::is_unsigned_v<Value>);
  py::object made = py::module_::import("array").attr("array")(code);
  // The size of an array's item follows the C type on the platform. If it differed from Value's,
  // frombytes() would split the memory into wrong numbers without any error, so this stops first.
  if (py::cast<std::size_t>(made.attr("itemsize")) != sizeof(Value)) {
    throw std::logic_error(std::string("array's '") + code + "' is not " +
                           std::to_string(sizeof(Value)) + " bytes");
  }
  // The view lies over the vector's memory, and frombytes() copies it into the array in the
  // machine's own byte order. The vector may go once this has returned.
  made.attr("frombytes")(py::memoryview::from_memory(
      values.data(), static_cast<py::ssize_t>(values.size() * sizeof(Value))));
  return made;
}

// For each frame of a piece: its meaning to tape to text and to the
// listing, the character, the word's number and the six bits.
struct FrameMeanings {
  py::bytes text;
  py::bytes character;
  py::bytes listing;
  py::object word;
  py::bytes bits;
};

// A title as Python gives it: (first, end), or None.
tapewise::TextTitle title_of(std::optional<std::pair<std::uint64_t, std::uint64_t>> title) {
  // None becomes a default TextTitle, which stands for no title.
  if (!title) return {};
  // first may equal end, which makes a title of no frames. (12, 10) is refused here, where it
  // would otherwise give a negative length.
  if (title->second < title->first) throw py::value_error("a title ends after its first frame");
  return {title->first, title->second};
}
std::optional<std::pair<std::uint64_t, std::uint64_t>> title_tuple(tapewise::TextTitle title) {
  // An empty title goes back to Python as None, so a caller needs to test for one thing only.
  if (title.empty()) return std::nullopt;
  return std::make_pair(title.first, title.end);
}

// A whole text tape read as its ends and its text.
struct TextTape {
  tapewise::TextTapeCounts counts;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> title;
  std::uint64_t text_first_frame = 0;
  std::optional<std::uint64_t> closing_frame;
  py::dict first_frames;
  bool intact = false;
};

TextTape read_text_tape(const Data& data) {
  // Holds C++ state only, so it can work with the GIL released and be asked after the block.
  tapewise::TextTapeReader reader;
  {
    const MaybeReleased released(data.large());
    reader.write(reinterpret_cast<const unsigned char*>(data.bytes().data()), data.bytes().size());
    reader.close();
  }
  // Contains a dict, so it must be made with the GIL held, after the block and not before it.
  TextTape tape;
  tape.counts = reader.counts();
  tape.title = title_tuple(reader.title());
  tape.text_first_frame = reader.text_first_frame();
  // Left as None when the tape has no closing frame: frame 0 is a valid place and could not stand
  // for a missing one.
  if (reader.has_closing_frame()) tape.closing_frame = reader.closing_frame();
  for (const tapewise::TextMeaning meaning :
       {tapewise::TextMeaning::kBadParity, tapewise::TextMeaning::kBit6,
        tapewise::TextMeaning::kNoCharacter, tapewise::TextMeaning::kAfterClosing}) {
    // Each of the four kinds gets its key even when it has no frames, with an empty list then, so
    // a caller can look one up without testing for it first.
    tape.first_frames[tapewise::text_meaning_id(static_cast<int>(meaning))] =
        reader.first_frames(meaning);
  }
  tape.intact = reader.intact();
  return tape;
}

// A FrameReader, its state for one call at a time as a converter's.
class FrameReaderObject {
 public:
  FrameReaderObject() = default;
  // Copies the reader's state but not the lock, as a mutex cannot be copied. The new object has
  // its own and can be used on another thread.
  explicit FrameReaderObject(const tapewise::FrameReader& reader) : reader_(reader) {}
  explicit FrameReaderObject(std::optional<std::pair<std::uint64_t, std::uint64_t>> title)
      : reader_(title_of(title)) {}

  FrameMeanings read(const Data& input) {
    const std::size_t size = input.bytes().size();
    // One entry per frame in each of the five vectors, allocated up front because the reader
    // writes through plain pointers and cannot grow them. With four-byte words that is 8 bytes per
    // frame, or 8 MB for a million frames, before the Python copies are made.
    std::vector<unsigned char> text(size);
    std::vector<unsigned char> character(size);
    std::vector<unsigned char> listing(size);
    std::vector<std::uint32_t> word(size);
    std::vector<unsigned char> bits(size);
    {
      const MaybeReleased released(input.large());
      reader_.read(reinterpret_cast<const unsigned char*>(input.bytes().data()), size, text.data(),
                   character.data(), listing.data(), word.data(), bits.data());
    }
    // Copies the vectors into Python objects with the GIL held again. An empty piece gives five
    // empty results.
    return {bytes_of(text), bytes_of(character), bytes_of(listing), array_of("I", word),
            bytes_of(bits)};
  }
  void skip(const Data& input) {
    // Allocates nothing, unlike read(), since only the state moves on. This is the way to reach a
    // place far into a tape before reading from there.
    const MaybeReleased released(input.large());
    reader_.skip(reinterpret_cast<const unsigned char*>(input.bytes().data()),
                 input.bytes().size());
  }
  [[nodiscard]] std::unique_ptr<FrameReaderObject> copy() const {
    // Bound through locked(), so the state is copied between two pieces and not in the middle of
    // one.
    return std::make_unique<FrameReaderObject>(reader_);
  }
  CallLock& lock() { return lock_; }

 private:
  CallLock lock_{"FrameReader"};
  tapewise::FrameReader reader_;
};

// For each frame of a program tape: what it is to the reader, its place
// among its word's frames, its six bits, the word and its address.
struct ProgramFrames {
  py::bytes meaning;
  py::bytes place;
  py::bytes bits;
  py::object word;
  py::object address;
};

ProgramFrames program_frames(const Data& input, Field field) {
  const std::size_t size = input.bytes().size();
  // The same layout as a FrameReader's answer: entry i of each vector belongs to frame i. No state
  // is kept between calls, so data must be the whole tape, not a piece.
  std::vector<unsigned char> meaning(size);
  std::vector<unsigned char> place(size);
  std::vector<unsigned char> bits(size);
  std::vector<std::uint32_t> word(size);
  std::vector<std::uint32_t> address(size);
  {
    const MaybeReleased released(input.large());
    tapewise::program_frames(reinterpret_cast<const unsigned char*>(input.bytes().data()), size,
                             static_cast<unsigned>(field.value), meaning.data(), place.data(),
                             bits.data(), word.data(), address.data());
  }
  return {bytes_of(meaning), bytes_of(place), bytes_of(bits), array_of("I", word),
          array_of("I", address)};
}

// Places for one of the four jobs, by its name and its stream's options.
class PlacesObject {
 public:
  PlacesObject(const std::string& job, tapewise::Places places)
      : job_(job), places_(std::move(places)) {}

  static std::unique_ptr<PlacesObject> make(const std::string& job, std::size_t leader,
                                            std::size_t trailer, int perline, int gap,
                                            const std::string& kernel) {
    // An unknown job is refused before the options are looked at, so that the message is about the
    // job and not about an option it might not take.
    if (job != "encode" && job != "decode" && job != "list" && job != "unlist") {
      throw py::value_error("job must be 'encode', 'decode', 'list' or 'unlist', not '" + job +
                            "'");
    }
    // An option that does not belong to the job is an error and is not silently ignored. Only its
    // value can be seen here, so leader=0 with 'decode' passes as if it had not been given.
    if (job != "encode" && (leader != 0 || trailer != 0)) {
      throw py::value_error("leader and trailer are options of 'encode', not of '" + job + "'");
    }
    // Same rule for the listing's options, measured against their defaults: perline=8 with
    // 'encode' passes, perline=4 does not.
    if (job != "list" && (perline != tapewise::kPerlineDefault || gap != tapewise::kGapDefault)) {
      throw py::value_error("perline and gap are options of 'list', not of '" + job + "'");
    }
    if (job == "encode") {
      return std::make_unique<PlacesObject>(job, tapewise::Places::encode(leader, trailer, kernel));
    }
    if (job == "decode")
      return std::make_unique<PlacesObject>(job, tapewise::Places::decode(kernel));
    if (job == "list") {
      return std::make_unique<PlacesObject>(job, tapewise::Places::list(perline, gap, kernel));
    }
    // Only 'unlist' is left, since other names were refused at the top.
    return std::make_unique<PlacesObject>(job, tapewise::Places::unlist(kernel));
  }

  py::object read(const Data& input) {
    const std::size_t size = input.bytes().size();
    // One 64-bit offset for each byte of input, so the answer takes eight times the memory of the
    // piece, and twice that while it is copied. For long inputs, read smaller pieces or use
    // skip().
    std::vector<std::uint64_t> ends(size);
    {
      const MaybeReleased released(input.large());
      places_.read(reinterpret_cast<const unsigned char*>(input.bytes().data()), size, ends.data());
    }
    return array_of("Q", ends);
  }
  void skip(const Data& input) {
    const MaybeReleased released(input.large());
    places_.skip(reinterpret_cast<const unsigned char*>(input.bytes().data()),
                 input.bytes().size());
  }
  [[nodiscard]] std::uint64_t offset() const { return places_.offset(); }
  [[nodiscard]] py::object error() const {
    // The pointer is null for a job without errors as well as for a listing that has read well so
    // far, and both give None.
    const tapewise::ListingError* error = places_.error();
    if (error == nullptr) return py::none();
    return listing_error(*error);
  }
  [[nodiscard]] std::unique_ptr<PlacesObject> copy() const {
    // The copy carries the job's name and the state of places_, and gets a lock of its own, so the
    // two go on independently.
    return std::make_unique<PlacesObject>(job_, places_);
  }
  [[nodiscard]] const std::string& job() const { return job_; }
  CallLock& lock() { return lock_; }

 private:
  CallLock lock_{"Places"};
  std::string job_;
  tapewise::Places places_;
};

// --- The context manager: close() on leaving the with block, its errors
// raised only when nothing else is on its way out.
template <class Class, class Bound>
void bind_stream_common(Bound& bound) {
  // Takes and returns the Python object itself, not the C++ one, so the name after "as" is the
  // same stream and not a copy.
  bound.def("__enter__", [](py::object self) { return self; });
  bound.def(
      "__exit__",
      [](Class& self, const py::object& type, const py::object& /*value*/,
         const py::object& /*traceback*/) {
        // type is None when the block ended normally. An error from close(), such as a sink that
        // fails on the last bytes, then reaches the caller.
        if (type.is_none()) {
          const CallLock::Held held(self.lock());
          self.close();
          return false;
        }
        // The block is being left by an exception. The stream is still closed, so its end reaches
        // the sink, but an error of its own is swallowed because it would hide the first one. The
        // lock is taken inside the try, so its refusal is swallowed as well.
        try {
          const CallLock::Held held(self.lock());
          self.close();
        } catch (py::error_already_set&) {
        } catch (const std::exception&) {
        }
        // False tells Python to let the block's exception go on; True would suppress it.
        return false;
      },
      py::arg("type"), py::arg("value"), py::arg("traceback"));
  bound.def_property_readonly("closed", locked(&Class::closed), "Whether close() has been called.");
}

// What a stream's write() and close() return: bytes, or with a file as
// the sink the count written to it.
using BytesOrCount = Typed<"Union[bytes, int]">;
// What a ProgramReader's write() and close() return.
using Found = Typed<"tuple[list[ProgramPart], list[ProgramFault]]">;

template <class Converter>
void bind_converter(py::module_& module, const char* name, const char* doc, auto&& init) {
  using S = Stream<Converter>;
  // init adds the constructor, the one thing that differs between the converters; the rest is the
  // same for whatever Converter is given.
  py::class_<S> bound(module, name, doc);
  init(bound);
  // The lock is held for the whole call, the hand-over to the sink included, so pieces from two
  // threads do not mix.
  bound.def("write", locked<BytesOrCount>(&S::write), py::arg("data"),
            "Converts a piece of the input, cut anywhere: returns the bytes it made, or with a\n"
            "file as the sink, writes them there and returns their count. Raises ValueError\n"
            "once closed.");
  bound.def("close", locked<BytesOrCount>(&S::close),
            "Ends the input: returns what the end makes (bytes, or their count with a file\n"
            "sink). May be called again, and then makes nothing.");
  bound.def_property_readonly("counts", locked(&S::counts),
                              "What the converter has made of its input so far.");
  bind_stream_common<S>(bound);
}

}  // namespace

// The assembler's results, as Python has them: memory as a dict, the
// start or None, symbols as (name, value, kind) triples, and the tape that loads
// itself, or None where it cannot be punched.
struct PyAssembly {
  // Keeps the C++ result as a whole, and the properties read from it. Only the dict and the tape
  // are converted beforehand.
  tapewise::Assembly assembly;
  py::dict memory;
  py::object tape = py::none();
};

PyAssembly py_assembly(tapewise::Assembly&& assembly) {
  // Made before the assembly is moved into the result, which would leave its memory in a
  // moved-from state.
  py::dict memory = memory_dict(assembly.memory);
  PyAssembly result{std::move(assembly), std::move(memory)};
  const tapewise::Assembly& held = result.assembly;
  // Tests whether there is a start, not what it is: 0 is a valid start address. With errors, or
  // without a start, tape stays None.
  if (held.ok() && held.start) {
    try {
      result.tape = py::bytes(tapewise::punch_loader_tape(held.memory, *held.start));
    } catch (const tapewise::LoaderCollision&) {
      // No room for the loader: tape stays None, as punch_loader_tape says why.
    }
  }
  return result;
}

// A source: one text (str, or bytes-like), or a sequence of (name, text)
// pairs read one after another.
std::vector<tapewise::AssemblySource> sources_of(py::handle source, const std::string& name) {
  const auto text_of = [](py::handle text) {
    // A str goes over as UTF-8 bytes. Columns and messages that count bytes are therefore not the
    // same as positions in the Python string once it has characters beyond ASCII.
    if (py::isinstance<py::str>(text)) return text.cast<std::string>();
    // Only to borrow its buffer handling and its message, which will say "source". It ends with
    // this lambda, so the bytes are copied into a string and not viewed.
    Bytes<"source"> bytes;
    bytes.hold(text);
    return std::string(bytes.bytes());
  };
  // Has to come before the test for a sequence, since str and bytes are sequences too: their items
  // would be taken for (name, text) pairs and refused.
  if (py::isinstance<py::str>(source) || PyObject_CheckBuffer(source.ptr()) != 0) {
    return {tapewise::AssemblySource{name, text_of(source)}};
  }
  if (!py::isinstance<py::sequence>(source)) {
    throw py::type_error(std::string("source must be str, bytes-like, or a sequence of (name, "
                                     "text) pairs, not '") +
                         Py_TYPE(source.ptr())->tp_name + "'");
  }
  std::vector<tapewise::AssemblySource> sources;
  for (const py::handle item : source) {
    const auto pair = py::reinterpret_borrow<py::sequence>(item);
    // The order matters: the item is known to be a tuple before its length is asked, and to have
    // two entries before the first is looked at. A list of two is refused, only a tuple will do.
    if (!py::isinstance<py::tuple>(item) || py::len(pair) != 2 ||
        !py::isinstance<py::str>(pair[0])) {
      throw py::type_error("each file of source must be a (name, text) pair");
    }
    sources.push_back({pair[0].cast<std::string>(), text_of(pair[1])});
  }
  return sources;
}

const char* symbol_kind(tapewise::AssemblySymbolKind kind) {
  switch (kind) {
    case tapewise::AssemblySymbolKind::kTag: return "tag";
    case tapewise::AssemblySymbolKind::kParameter: return "parameter";
    case tapewise::AssemblySymbolKind::kVariable: return "variable";
    case tapewise::AssemblySymbolKind::kMacro: return "macro";
  }
  // Reached only by a value that is none of the enumerators. There is no default case in the
  // switch, so a compiler can warn when a new kind is not handled.
  return "tag";
}

void bind_assembler(py::module_& module) {
  using tapewise::AssemblyListingLine;
  using tapewise::AssemblyMessage;
  py::class_<AssemblyMessage>(module, "AssemblyMessage", "An error or a warning of a source.")
      .def_property_readonly(
          "severity",
          [](const AssemblyMessage& message) {
            return message.severity == tapewise::AssemblySeverity::kError ? "error" : "warning";
          })
      .def_readonly("file", &AssemblyMessage::file)
      .def_readonly("line", &AssemblyMessage::line)
      .def_readonly("column", &AssemblyMessage::column)
      .def_readonly("text", &AssemblyMessage::text)
      .def("formatted", &AssemblyMessage::formatted, "'FILE:LINE:COLUMN: error: TEXT'.")
      .def("__repr__", [](const AssemblyMessage& message) {
        return "<AssemblyMessage " + message.formatted() + ">";
      });
  py::class_<AssemblyListingLine>(module, "AssemblyListingLine",
                                  "A line of the source, with the word it stored, if any.")
      .def_readonly("file", &AssemblyListingLine::file)
      .def_readonly("line", &AssemblyListingLine::line)
      .def_readonly("location", &AssemblyListingLine::location)
      .def_readonly("word", &AssemblyListingLine::word)
      .def_readonly("text", &AssemblyListingLine::text);
  py::class_<PyAssembly>(module, "Assembly", "What a source assembled into.")
      .def_property_readonly("ok", [](const PyAssembly& a) { return a.assembly.ok(); })
      .def_readonly("memory", &PyAssembly::memory)
      .def_property_readonly("start", [](const PyAssembly& a) { return a.assembly.start; })
      .def_property_readonly(
          "symbols",
          [](const PyAssembly& a) {
            // A new list on each access, in the order in which the assembly holds its symbols.
            py::list symbols;
            for (const auto& symbol : a.assembly.symbols) {
              symbols.append(py::make_tuple(symbol.name, symbol.value, symbol_kind(symbol.kind)));
            }
            return symbols;
          })
      .def_property_readonly("listing", [](const PyAssembly& a) { return a.assembly.listing; })
      .def_property_readonly("messages", [](const PyAssembly& a) { return a.assembly.messages; })
      .def_readonly("tape", &PyAssembly::tape)
      .def("__repr__", [](const PyAssembly& a) {
        // start is shown in octal with Python's 0o prefix, so it can be pasted back as a number;
        // the count of words is decimal.
        return std::string("<Assembly: ") + (a.assembly.ok() ? "ok" : "errors") + ", " +
               std::to_string(py::len(a.memory)) + " words, start " +
               (a.assembly.start ? "0o" + tapewise::octal(*a.assembly.start) : "None") + ">";
      });

  module.def(
      "assemble",
      [](py::handle source, const std::string& name) {
        // Runs with the GIL held throughout, however long the source. The sources are copied out
        // first, so the assembler works on its own strings.
        return py_assembly(tapewise::assemble(sources_of(source, name)));
      },
      py::arg("source"), py::arg("name") = "-",
      "Assembles PDP-1 MACRO source: a str or bytes named name, or a sequence of (name, text)\n"
      "pairs read one after another. Returns an Assembly; its tape loads itself.");
  module.def(
      "read_memory_listing",
      [](py::handle source, const std::string& name) {
        return py_assembly(tapewise::read_memory_listing(sources_of(source, name)));
      },
      py::arg("source"), py::arg("name") = "-",
      "Reads memory as tapewise-report --memory prints it ('ADDRESS:\\tWORD' lines, octal)\n"
      "into an Assembly with no start.");
  module.def(
      "punch_loader_tape",
      [](const MemoryWords& memory, Start start, Count<"leader"> leader, Count<"trailer"> trailer) {
        // Turns the collision into a ValueError carrying its message. For an assembled source the
        // same collision is no error but leaves the tape as None, because there the caller did not
        // ask for a tape.
        try {
          return py::bytes(tapewise::punch_loader_tape(
              memory.memory, static_cast<std::uint32_t>(start.value), leader.value, trailer.value));
        } catch (const tapewise::LoaderCollision& collision) {
          throw py::value_error(collision.what());
        }
      },
      py::arg("memory"), py::arg("start"), py::arg("leader") = tapewise::kTapeLeader,
      py::arg("trailer") = tapewise::kTapeTrailer,
      "The tape that loads itself: a read-in part that loads tapewise's loader, then memory\n"
      "in loader blocks and 'jmp start'. Raises ValueError where memory leaves the loader no\n"
      "room, naming the addresses.");
}

// --- Two tapes compared.

// How compare_tapes reads both tapes, by its id: ValueError for another.
tapewise::ComparedAs compared_as(const std::string& id) {
  // The place of an id in the table is taken as the enumerator's value, so the table must list the
  // ids in the order of the enumerators.
  for (std::size_t i = 0; i < tapewise::kComparedAsIds.size(); ++i) {
    if (id == tapewise::kComparedAsIds[i]) return static_cast<tapewise::ComparedAs>(i);
  }
  throw py::value_error("read_as must be 'judged', 'programs' or 'texts', not '" + id + "'");
}

void bind_comparison(py::module_& module) {
  using tapewise::TapeComparison;
  py::class_<tapewise::WordDifference>(
      module, "WordDifference",
      "An address (field added) whose word differs: each tape's word, None where it loads none,\n"
      "and the word as an instruction ('' for none).")
      .def_readonly("address", &tapewise::WordDifference::address)
      .def_readonly("word_a", &tapewise::WordDifference::word_a)
      .def_readonly("word_b", &tapewise::WordDifference::word_b)
      .def_readonly("instruction_a", &tapewise::WordDifference::instruction_a)
      .def_readonly("instruction_b", &tapewise::WordDifference::instruction_b)
      .def("__repr__", [](const tapewise::WordDifference& d) {
        // For the repr: a word is passed on with the word's number of digits, and a tape that
        // loads none at this address shows as None and not as a word of 0.
        const auto word = [](const std::optional<std::uint32_t>& w) {
          return w ? "0o" + tapewise::octal(*w, tapewise::kWordDigits) : std::string("None");
        };
        return "<WordDifference 0o" + tapewise::octal(d.address) + ": " + word(d.word_a) + ", " +
               word(d.word_b) + ">";
      });
  py::class_<tapewise::AddressRange>(module, "AddressRange",
                                     "Addresses first to last, field added.")
      .def_readonly("first", &tapewise::AddressRange::first)
      .def_readonly("last", &tapewise::AddressRange::last);
  py::class_<tapewise::ComparedProgram>(
      module, "ComparedProgram",
      "One program tape as compared: its program's words, its loader's left out, its start,\n"
      "the runs of addresses only it loads, its faults.")
      .def_readonly("words", &tapewise::ComparedProgram::words)
      .def_readonly("loader_words", &tapewise::ComparedProgram::loader_words)
      .def_readonly("start", &tapewise::ComparedProgram::start)
      .def_readonly("start_known", &tapewise::ComparedProgram::start_known)
      .def_readonly("only_here", &tapewise::ComparedProgram::only_here)
      .def_readonly("faults", &tapewise::ComparedProgram::faults)
      .def_property_readonly("damaged", &tapewise::ComparedProgram::damaged);
  py::class_<tapewise::FrameDifference>(module, "FrameDifference",
                                        "A frame that differs, from 0, and each tape's frame.")
      .def_readonly("frame", &tapewise::FrameDifference::frame)
      .def_readonly("frame_a", &tapewise::FrameDifference::frame_a)
      .def_readonly("frame_b", &tapewise::FrameDifference::frame_b);
  py::class_<TapeComparison>(
      module, "TapeComparison",
      "Two tapes compared: by their programs, their texts or their frames (kind); str() is\n"
      "what tapewise-compare prints.")
      .def_property_readonly(
          "kind",
          [](const TapeComparison& c) {
            // Uses the enumerator as an index, the reverse of compared_as(), and so rests on the
            // same agreement between table and enum.
            return tapewise::kComparisonKindIds[static_cast<std::size_t>(c.kind)];
          },
          "'programs', 'texts' or 'frames'.")
      .def_property_readonly(
          "read_as",
          [](const TapeComparison& c) {
            return tapewise::kComparedAsIds[static_cast<std::size_t>(c.read_as)];
          },
          "'judged', 'programs' or 'texts', as compare_tapes was asked.")
      .def_readonly("same", &TapeComparison::same)
      .def_property_readonly("unsure", &TapeComparison::unsure,
                             "Whether a program tape is damaged, so that its words may be wrong.")
      .def_property_readonly(
          "kind_a", [](const TapeComparison& c) { return tapewise::kind_id(c.kind_a); },
          "Tape A's kind, as TapeJudgement.kind names it.")
      .def_property_readonly(
          "kind_b", [](const TapeComparison& c) { return tapewise::kind_id(c.kind_b); },
          "Tape B's kind, as TapeJudgement.kind names it.")
      .def_readonly("field", &TapeComparison::field)
      .def_readonly("program_a", &TapeComparison::program_a)
      .def_readonly("program_b", &TapeComparison::program_b)
      .def_readonly("words", &TapeComparison::words)
      .def_readonly("text_diff", &TapeComparison::text_diff)
      .def_readonly("coarse", &TapeComparison::coarse)
      .def_readonly("frames", &TapeComparison::frames)
      .def_readonly("more_frames", &TapeComparison::more_frames)
      .def_readonly("frames_in_a", &TapeComparison::frames_in_a)
      .def_readonly("frames_in_b", &TapeComparison::frames_in_b)
      .def(
          "describe",
          [](const TapeComparison& c, const std::string& name_a, const std::string& name_b) {
            return tapewise::describe(c, name_a, name_b);
          },
          py::arg("name_a") = "A", py::arg("name_b") = "B",
          "What tapewise-compare prints, the tapes named name_a and name_b.")
      .def("__str__", [](const TapeComparison& c) { return tapewise::describe(c); })
      .def("__repr__", [](const TapeComparison& c) {
        // Built from the result's fields only, so it stays short; the full differences are left to
        // str().
        return std::string("<TapeComparison of ") +
               tapewise::kComparisonKindIds[static_cast<std::size_t>(c.kind)] + ": " +
               (c.same ? "same" : "different") + (c.unsure() ? ", unsure" : "") + ">";
      });
  module.def(
      "compare_tapes",
      [](const Bytes<"a">& a, const Bytes<"b">& b, const std::string& read_as, Field field) {
        tapewise::ComparisonOptions options;
        // Checked before the GIL is released, because a wrong id raises a Python error.
        options.read_as = compared_as(read_as);
        options.field = static_cast<unsigned>(field.value);
        // Either tape alone must reach the limit: two of 40000 bytes are compared with the GIL
        // held although they make 80000 together. The result is a C++ object and turns into a
        // Python one after the lambda has returned, with the GIL back.
        const MaybeReleased released(a.large() || b.large());
        return tapewise::compare_tapes(a.bytes(), b.bytes(), options);
      },
      py::arg("a"), py::arg("b"), py::kw_only(), py::arg("read_as") = "judged",
      py::arg("field") = 0,
      "Two whole tapes compared, as tapewise-compare compares them: a TapeComparison. read_as\n"
      "'programs' or 'texts' reads both so, whatever they look like; field, 0 to 15, is the\n"
      "field both programs are loaded into.");
}

// --- Several reads of one tape merged.

// The buffers of a sequence of bytes-like objects, held for as long as
// this lives: TypeError, naming the item, for one that is not.
class HeldReads {
 public:
  explicit HeldReads(const py::sequence& reads) {
    views_.reserve(reads.size());
    for (std::size_t i = 0; i < reads.size(); ++i) {
      Py_buffer view;
      if (PyObject_GetBuffer(reads[i].ptr(), &view, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        throw py::type_error("reads[" + std::to_string(i) +
                             "] must be a contiguous bytes-like object (bytes, bytearray, "
                             "memoryview, mmap), not '" +
                             Py_TYPE(reads[i].ptr())->tp_name + "'");
      }
      views_.push_back(view);
      // Entry i of bytes_ is a view of the buffer in entry i of views_, so the views stay valid
      // exactly as long as the buffers are held.
      bytes_.emplace_back(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
      total_ += bytes_.back().size();
    }
  }
  // Not to be copied or moved: a second object would release the same buffers again.
  HeldReads(const HeldReads&) = delete;
  HeldReads& operator=(const HeldReads&) = delete;
  HeldReads(HeldReads&&) = delete;
  HeldReads& operator=(HeldReads&&) = delete;
  ~HeldReads() {
    for (Py_buffer& view : views_) PyBuffer_Release(&view);
  }

  [[nodiscard]] const std::vector<std::string_view>& bytes() const { return bytes_; }
  // Counts the reads together, unlike the comparison of two tapes: three reads of 30000 bytes make
  // 90000, over the limit of 65536, and the merge runs with the GIL released.
  [[nodiscard]] bool large() const { return total_ >= kReleaseFrom; }

 private:
  std::vector<Py_buffer> views_;
  std::vector<std::string_view> bytes_;
  std::size_t total_ = 0;
};

void bind_merge(py::module_& module) {
  using tapewise::MergedTape;
  using tapewise::MergePlace;
  using tapewise::ReadAtPlace;
  py::class_<ReadAtPlace>(module, "ReadAtPlace",
                          "What one read has at a place: has is 'frames', 'nothing' (no frame "
                          "where\nanother read has one) or 'ended' (it ended before); frames, "
                          "its frames.")
      .def_property_readonly("has",
                             [](const ReadAtPlace& r) {
                               // The enumerator is the index, so the table of ids must keep the
                               // order of the enum.
                               return tapewise::kReadHasIds[static_cast<std::size_t>(r.has)];
                             })
      .def_property_readonly("frames", [](const ReadAtPlace& r) { return py::bytes(r.frames); })
      .def("__repr__", [](const ReadAtPlace& r) {
        // Shows how many frames the read has at the place, not the frames, which are binary.
        return std::string("<ReadAtPlace ") +
               tapewise::kReadHasIds[static_cast<std::size_t>(r.has)] + " " +
               std::to_string(r.frames.size()) + ">";
      });
  py::class_<MergePlace>(
      module, "MergePlace",
      "A place where the reads disagree: its region, the merged tape's frame there, what each\n"
      "read has, what was taken and how it was decided; str() is its line in "
      "tapewise-merge's\nreport.")
      .def_property_readonly(
          "region",
          [](const MergePlace& p) {
            return tapewise::kMergeRegionIds[static_cast<std::size_t>(p.region)];
          },
          "'before_leader', 'leader', 'body', 'trailer', 'after_trailer', 'in_leader' or\n"
          "'in_trailer' (a frame with holes inside the leader or trailer).")
      .def_readonly("frame", &MergePlace::frame)
      .def_readonly("reads", &MergePlace::reads)
      .def_property_readonly("taken", [](const MergePlace& p) { return py::bytes(p.taken); })
      .def_property_readonly(
          "decision",
          [](const MergePlace& p) {
            return tapewise::kMergeDecisionIds[static_cast<std::size_t>(p.decision)];
          },
          "'majority', 'checksum', 'only_one_read', 'longest' or 'undecided'.")
      .def_readonly("agreeing", &MergePlace::agreeing)
      .def_readonly("voting", &MergePlace::voting)
      .def_readonly("block", &MergePlace::block)
      .def_readonly("program", &MergePlace::program)
      .def_readonly("chosen_read", &MergePlace::chosen_read)
      .def("__str__", [](const MergePlace& p) { return tapewise::describe(p); })
      .def("__repr__",
           [](const MergePlace& p) { return "<MergePlace " + tapewise::describe(p) + ">"; });
  py::class_<MergedTape>(module, "MergedTape",
                         "The best copy of the reads (tape) and every place where they "
                         "disagree.")
      .def_property_readonly("tape", [](const MergedTape& m) { return py::bytes(m.tape); })
      .def_readonly("places", &MergedTape::places)
      .def_readonly("undecided", &MergedTape::undecided)
      .def_readonly("reference", &MergedTape::reference)
      .def_property_readonly("decided", &MergedTape::decided)
      .def("__repr__", [](const MergedTape& m) {
        return "<MergedTape of " + std::to_string(m.tape.size()) + " frames, " +
               std::to_string(m.places.size()) + " places, " + std::to_string(m.undecided) +
               " undecided>";
      });
  module.def(
      "merge_reads",
      [](const py::sequence& reads) {
        // Must be declared before released: locals are destroyed in reverse order, so the GIL is
        // back when the buffers are given up, which needs it.
        const HeldReads held(reads);
        const MaybeReleased released(held.large());
        return tapewise::merge_reads(held.bytes().data(), held.bytes().size());
      },
      py::arg("reads"),
      "Several reads of one tape merged into the best copy, as tapewise-merge merges them: a\n"
      "MergedTape. reads is a sequence of bytes-like objects.");
}

PYBIND11_MODULE(_tapewise, module) {
  module.doc() =
      "PDP-1 paper-tape images: ASCII text to a FIO-DEC tape and back, the listing of a binary\n"
      "tape and the listing back to its tape, and what a program tape loads.\n"
      "\n"
      "Whole buffers: encode(), decode(), list(), unlist(), read_program(). Streams of any\n"
      "length: Encoder, Decoder, Lister, Unlister, ProgramReader. Input is any bytes-like\n"
      "object; output is bytes. See docs/python.md.";
  // Taken from the compiled library, so the module reports the version it really runs.
  module.attr("__version__") = tapewise::version();

  // The counts come first because pybind11 writes a function's signature when it is defined, and
  // can name only types that are registered by then.
  bind_counts<tapewise::EncoderCounts>(
      module, "EncoderCounts",
      "Text to tape: punched_frames = input_bytes - dropped_bytes + shift_frames + "
      "blank_frames + closing_frames.");
  bind_counts<tapewise::DecoderCounts>(
      module, "DecoderCounts",
      "Tape to text: input_frames = characters + shift_frames + blank_frames + "
      "bad_parity_frames + bit6_frames + no_character_frames.");
  bind_counts<tapewise::TextTapeCounts>(
      module, "TextTapeCounts",
      "A text tape: input_frames = leader_frames + text_frames + trailer_frames + "
      "after_closing_frames; text_frames = characters + shift_frames + blank_frames + "
      "bad_parity_frames + bit6_frames + no_character_frames.");
  bind_counts<tapewise::ListerCounts>(
      module, "ListerCounts",
      "The listing: input_frames = dots + 3 * words + partial_word_frames + skipped_frames.");
  bind_counts<tapewise::UnlisterCounts>(module, "UnlisterCounts",
                                        "A listing read back: its bytes, words and dots.");
  bind_counts<tapewise::ProgramCounts>(
      module, "ProgramCounts",
      "A program tape: input_frames = 3 * words + partial_word_frames + skipped_frames.");

  // Static, so that the class lives on after this function. listing_error_type is a borrowed
  // pointer to it and is used by later calls. With ValueError as the base, a plain "except
  // ValueError" catches it too.
  static py::exception<tapewise::ListingError> listing_error_class(module, "ListingError",
                                                                   PyExc_ValueError);
  // Must be set before a function that can raise a ListingError is called; listing_error() uses it
  // without a check.
  listing_error_type = listing_error_class.ptr();
  listing_error_class.doc() =
      "A listing that cannot be read back: line and column (both from 1, the column in bytes)\n"
      "of the first byte that cannot be read, and the reason. str() is\n"
      "'line L, column C: reason'.";

  // The four jobs on whole buffers.
  module.def(
      "encode",
      [](const Data& data, Count<"leader"> leader, Count<"trailer"> trailer, bool counts) {
        const std::size_t before = leader.value;
        const std::size_t after = trailer.value;
        const std::size_t size = data.bytes().size();
        // The longest tape a text can give: two frames for each byte, its shift and its code, plus
        // the closing frame. The first comparison is written as a subtraction so that the sum of
        // the two counts is formed only when it fits.
        if (before > PY_SSIZE_T_MAX - after || before + after > PY_SSIZE_T_MAX - 2 * size - 1) {
          PyErr_SetString(PyExc_MemoryError, "leader and trailer: too many frames for bytes");
          throw py::error_already_set();
        }
        // The estimate allows one shift frame for every eight characters: 800 bytes reserve 901.
        // Text that changes case often needs more, and the buffer then grows: "Hi!\n" reserves 5
        // and makes 8 frames.
        return Typed<"Union[bytes, tuple[bytes, EncoderCounts]]">(convert<tapewise::Encoder>(
            data, counts, before + after + size + size / 8 + 1, before, after));
      },
      py::arg("data"), py::arg("leader") = 0, py::arg("trailer") = 0, py::kw_only(),
      py::arg("counts") = false,
      "ASCII text to a FIO-DEC tape (tapewise -f), closing frame 0x0B included, with leader\n"
      "and trailer blank frames before and after. Returns bytes, or with counts=True a\n"
      "tuple (bytes, EncoderCounts).");
  module.def(
      "decode",
      [](const Data& data, bool counts) {
        // A frame gives one character or none, so the tape's own length is always enough.
        return Typed<"Union[bytes, tuple[bytes, DecoderCounts]]">(
            convert<tapewise::Decoder>(data, counts, data.bytes().size()));
      },
      py::arg("data"), py::kw_only(), py::arg("counts") = false,
      "A FIO-DEC tape to ASCII text (tapewise -a), '@' for each closing frame. Returns bytes,\n"
      "or with counts=True a tuple (bytes, DecoderCounts).");
  module.def(
      "list",
      [](const Data& data, CInt<"perline"> perline, CInt<"gap"> gap, bool counts) {
        // Three characters to a frame suit the defaults: a full line of nine words is 27 frames
        // and takes 9 * 8 characters and two line feeds, 74 of the 81 reserved. A large gap or a
        // small perline takes more, and the buffer grows.
        return Typed<"Union[bytes, tuple[bytes, ListerCounts]]">(convert<tapewise::Lister>(
            data, counts, data.bytes().size() * 3, static_cast<int>(perline.value),
            static_cast<int>(gap.value)));
      },
      py::arg("data"), py::arg("perline") = tapewise::kPerlineDefault,
      py::arg("gap") = tapewise::kGapDefault, py::kw_only(), py::arg("counts") = false,
      "The listing of a binary tape (tapewise perline gap): six-digit octal words and dots.\n"
      "Returns bytes, or with counts=True a tuple (bytes, ListerCounts).");
  module.def("unlist", &unlist, py::arg("data"),
             "The tape a listing shows (tapewise-unlist). Raises ListingError at the first byte\n"
             "that cannot be read.");

  // The same as streams.
  bind_converter<tapewise::Encoder>(
      module, "Encoder",
      "Text to tape, fed in pieces. close() punches the closing frame and the trailer. Calls\n"
      "from several threads take turns, each whole.",
      [](auto& bound) {
        bound.def(py::init([](SinkFile sink, Count<"leader"> leader, Count<"trailer"> trailer,
                              const KernelName& kernel) {
                    // Made on the heap, as a Stream cannot be moved. The braces accept the counts
                    // only where no value can be lost, and the two std::uint64_t with a name
                    // select the Encoder's constructor that takes a kernel.
                    return std::make_unique<EncoderStream>(
                        "Encoder", std::move(sink), std::uint64_t{leader.value},
                        std::uint64_t{trailer.value}, std::string_view(kernel.name));
                  }),
                  py::arg("sink") = py::none(), py::arg("leader") = 0, py::arg("trailer") = 0,
                  py::kw_only(), py::arg("kernel") = py::none());
      });
  bind_converter<tapewise::Decoder>(
      module, "Decoder",
      "Tape to text, fed in pieces. Calls from several threads take turns, each whole.",
      [](auto& bound) {
        bound.def(py::init([](SinkFile sink, const KernelName& kernel) {
                    // A sink is moved in, so the stream owns the reference to the file. It writes
                    // to the file but does not close it when it is closed itself.
                    return std::make_unique<DecoderStream>("Decoder", std::move(sink),
                                                           std::string_view(kernel.name));
                  }),
                  py::arg("sink") = py::none(), py::kw_only(), py::arg("kernel") = py::none());
      });
  bind_converter<tapewise::Lister>(
      module, "Lister",
      "The listing, fed in pieces. Calls from several threads take turns, each whole.",
      [](auto& bound) {
        bound.def(py::init([](CInt<"perline"> perline, CInt<"gap"> gap, SinkFile sink,
                              const KernelName& kernel) {
                    // perline and gap are known to fit an int, as CInt checked them, so these
                    // casts lose nothing.
                    return std::make_unique<ListerStream>(
                        "Lister", std::move(sink), static_cast<int>(perline.value),
                        static_cast<int>(gap.value), std::string_view(kernel.name));
                  }),
                  py::arg("perline") = tapewise::kPerlineDefault,
                  py::arg("gap") = tapewise::kGapDefault, py::arg("sink") = py::none(),
                  py::kw_only(), py::arg("kernel") = py::none());
      });

  py::class_<UnlisterStream> unlister(
      module, "Unlister",
      "A listing read back, fed in pieces. The write() or close() that finds the listing\n"
      "wrong raises ListingError, whose tape holds the bytes that call made up to the error\n"
      "(without a file sink); from then on it adds nothing. Calls from several threads take\n"
      "turns, each whole.");
  unlister.def(py::init([](SinkFile sink, const KernelName& kernel) {
                 // The stream's name for messages is fixed in UnlisterStream, so only the sink and
                 // the kernel are passed.
                 return std::make_unique<UnlisterStream>(std::move(sink), kernel.name);
               }),
               py::arg("sink") = py::none(), py::kw_only(), py::arg("kernel") = py::none());
  unlister.def("write", locked<BytesOrCount>(&UnlisterStream::write), py::arg("data"),
               "Reads a piece of the listing: returns the tape it made, or its count with a file "
               "sink.");
  // Goes through UnlisterStream::close() and not the Stream's, which would end the listing without
  // raising the error.
  unlister.def("close", locked<BytesOrCount>(&UnlisterStream::close),
               "Ends the listing; raises ListingError if it ends inside a word.");
  unlister.def_property_readonly("counts", locked(&UnlisterStream::counts),
                                 "What has been read so far, up to the error if there is one.");
  // The getter returns a new exception object each time, so two accesses give objects that are
  // equal in content but not identical.
  unlister.def_property_readonly("error",
                                 locked<Typed<"Optional[ListingError]">>(&UnlisterStream::error),
                                 "None while the listing reads well; then the ListingError.");
  // Leaving a with block normally calls close() and so raises a ListingError found at the end of
  // the listing; when the block is already failing, that error is dropped.
  bind_stream_common<UnlisterStream>(unlister);

  module.def(
      "kernel", [] { return std::string(tapewise::kernel()); },
      "The kernel, the set of loops, that every converter of this process uses.");
  module.def(
      "kernels",
      [] {
        std::vector<std::string> names;
        // Copies each name into a string, the type that pybind11's list conversion turns into a
        // list of str.
        for (const std::string_view name : tapewise::kernels()) names.emplace_back(name);
        return names;
      },
      "The kernels this processor runs, best first; the last is 'plain'.");

  // Program tapes.
  bind_kind<tapewise::PartKind>(module, "PartKind", "The read-in part, or a block.");
  // Registered ahead of the classes that have a kind among their attributes, so that those can be
  // described by the Python enum's name.
  bind_kind<tapewise::FaultKind>(module, "FaultKind", "What is wrong with a program tape.");

  using Part = tapewise::ProgramPart;
  py::class_<Part>(module, "ProgramPart",
                   "The read-in part (number 0) or a block (from 1), frames [first_frame, "
                   "end_frame), addresses with the field added.")
      .def_readonly("kind", &Part::kind)
      .def_readonly("number", &Part::number)
      .def_readonly("program", &Part::program)
      .def_readonly("first_frame", &Part::first_frame)
      .def_readonly("end_frame", &Part::end_frame)
      .def_readonly("words", &Part::words)
      .def_readonly("first_address", &Part::first_address)
      .def_readonly("last_address", &Part::last_address)
      .def_readonly("checksum_punched", &Part::checksum_punched)
      .def_readonly("checksum_computed", &Part::checksum_computed)
      .def_readonly("checksum_frame", &Part::checksum_frame)
      .def_readonly("complete", &Part::complete)
      .def_readonly("jump", &Part::jump)
      .def_property_readonly("checksum_good", &Part::checksum_good)
      .def("__repr__", [](const Part& part) {
        // Frames are printed as first and end with a dash, and end is the frame after the last:
        // "0-30" stands for thirty frames, 0 to 29. Addresses are octal, the counts decimal.
        return std::string("ProgramPart(kind=") + member_name(part.kind) +
               ", number=" + std::to_string(part.number) +
               ", frames=" + std::to_string(part.first_frame) + "-" +
               std::to_string(part.end_frame) + ", words=" + std::to_string(part.words) +
               ", addresses=0o" + tapewise::octal(part.first_address) + "-0o" +
               tapewise::octal(part.last_address) +
               ", complete=" + (part.complete ? "True" : "False") +
               ", jump=" + (part.jump ? "0o" + tapewise::octal(*part.jump) : "None") + ")";
      });

  using Fault = tapewise::ProgramFault;
  py::class_<Fault>(module, "ProgramFault",
                    "A fault of a program tape and where it is; str() says it in one line.")
      .def_readonly("kind", &Fault::kind)
      .def_readonly("frame", &Fault::frame)
      .def_readonly("part_kind", &Fault::part_kind)
      .def_readonly("part", &Fault::part)
      .def_readonly("word", &Fault::word)
      .def_readonly("expected", &Fault::expected)
      .def_readonly("count", &Fault::count)
      .def_readonly("in_step_frame", &Fault::in_step_frame)
      .def(
          "describe", [](const Fault& fault) { return tapewise::describe(fault); },
          "The fault in one line, as str() gives it.")
      .def("__str__", [](const Fault& fault) { return tapewise::describe(fault); })
      .def("__repr__",
           [](const Fault& fault) { return "<ProgramFault " + tapewise::describe(fault) + ">"; });

  py::class_<PyProgram>(module, "Program",
                        "A whole program tape read: parts, faults, start, memory, counts.")
      .def_readonly("parts", &PyProgram::parts)
      .def_readonly("faults", &PyProgram::faults)
      .def_readonly("start", &PyProgram::start)
      .def_readonly("known_start", &PyProgram::known_start)
      .def_readonly("memory", &PyProgram::memory)
      .def_readonly("counts", &PyProgram::counts)
      .def_readonly("field", &PyProgram::field)
      .def_readonly("intact", &PyProgram::intact)
      .def("__repr__", [](const PyProgram& program) {
        // Sums up by counting: the parts, the faults and the loaded addresses. start appears in
        // octal, or as None when the tape gave none.
        return "<Program: " + std::to_string(program.parts.size()) + " parts, " +
               std::to_string(program.faults.size()) + " faults, " +
               std::to_string(py::len(program.memory)) + " words, start " +
               (program.start ? "0o" + tapewise::octal(*program.start) : "None") + ">";
      });

  // Bound without a lock, as it keeps nothing between calls. The default 0 goes through the Field
  // caster like a value the caller gives.
  module.def("read_program", &read_program, py::arg("data"), py::arg("field") = 0,
             "Reads a whole program tape into field 0 to 15: returns a Program.");

  py::class_<ProgramReaderStream> reader(
      module, "ProgramReader",
      "A program tape fed in pieces: write() and close() return (parts, faults) found. Calls\n"
      "from several threads take turns, each whole.");
  reader.def(py::init([](Field field) {
               // field is known to be in range here, as the Field caster raises before the reader
               // is made. On the heap for the same reason as the streams: the lock cannot be
               // moved.
               return std::make_unique<ProgramReaderStream>(static_cast<unsigned>(field.value));
             }),
             py::arg("field") = 0);
  reader.def("write", locked<Found>(&ProgramReaderStream::write), py::arg("data"),
             "Reads a piece of the tape: returns (parts, faults) it completed or found.");
  reader.def("close", locked<Found>(&ProgramReaderStream::close),
             "Ends the tape: returns (parts, faults) the end leaves; again, ([], []).");
  reader.def_property_readonly("start", locked(&ProgramReaderStream::start),
                               "Where the program starts (field added), or None.");
  reader.def_property_readonly("known_start", locked(&ProgramReaderStream::known_start),
                               "After close(), the start once the program's jmp was read after "
                               "its blocks; None where the tape ends before it.");
  reader.def_property_readonly("memory", locked(&ProgramReaderStream::memory),
                               "A dict of each loaded address (field added) to its word.");
  reader.def_property_readonly("counts", locked(&ProgramReaderStream::counts),
                               "What has been read.");
  // The one property here bound without the lock: the field is set by the constructor and does not
  // change, so it can be read while another thread is in write().
  reader.def_property_readonly("field", &ProgramReaderStream::field, "The field read into.");
  bind_stream_common<ProgramReaderStream>(reader);

  module.def(
      "instruction",
      [](Word word, std::optional<Address> address) {
        const auto value = static_cast<std::uint32_t>(word.value);
        // Asks whether an address was given, not whether it is 0, since 0 is an address like
        // another.
        if (!address) return tapewise::instruction(value);
        return tapewise::instruction(value, static_cast<std::uint32_t>(address->value));
      },
      py::arg("word"), py::arg("address") = py::none(),
      "The word as the PDP-1 simulator's 'examine -m' shows it: 'LAC 100', 'TYO I', ...");
  module.def(
      "tape_kind",
      [](const Data& data, bool whole) {
        return std::string(tapewise::kind_id(tapewise::tape_kind(data.bytes(), whole)));
      },
      py::arg("data"), py::arg("whole") = true,
      "What a tape looks like from its first frames: 'program', 'text', 'blank', 'empty' or\n"
      "'other'. whole says whether data is all of the tape or its start.");
  using Judgement = tapewise::TapeJudgement;
  py::class_<Judgement>(module, "TapeJudgement",
                        "A tape's kind judged as a person would; str() says how sure, from what,\n"
                        "and what reads it otherwise, in one line.")
      .def_property_readonly(
          "kind", [](const Judgement& j) { return std::string(tapewise::kind_id(j.kind)); },
          "'program', 'text', 'blank', 'empty', 'other', 'damaged_program', 'damaged_text' or\n"
          "'ascii'.")
      .def_property_readonly(
          "certainty",
          [](const Judgement& j) { return std::string(tapewise::kind_id(j.certainty)); },
          "'sure', 'likely', 'guess' or 'cannot_tell'.")
      .def_property_readonly(
          "sure", [](const Judgement& j) { return std::string(tapewise::describe(j.certainty)); },
          "The certainty in words: 'a guess'.")
      .def_readonly("what", &Judgement::what, "The words for the tape: 'a damaged program tape'.")
      .def_readonly("evidence", &Judgement::evidence, "What the judgement rests on.")
      .def_readonly("otherwise", &Judgement::otherwise, "What reads the tape otherwise.")
      .def_property_readonly(
          "reading", [](const Judgement& j) { return std::string(tapewise::kind_id(j.reading())); },
          "The kind the tape is read as: 'program' for a damaged program tape.")
      .def_readonly("leader_frames", &Judgement::leader_frames,
                    "The blank frames passed over before it.")
      .def_readonly("judged_frames", &Judgement::judged_frames,
                    "The frames judged after the leader.")
      .def(
          "describe", [](const Judgement& j) { return tapewise::describe(j); },
          "The judgement in one line, as str() gives it.")
      .def("__str__", [](const Judgement& j) { return tapewise::describe(j); })
      .def("__repr__", [](const Judgement& j) {
        return "<TapeJudgement " + std::string(tapewise::kind_id(j.kind)) + ": " +
               tapewise::describe(j) + ">";
      });
  module.def(
      "judge_tape",
      [](const Data& data, bool whole, Count<"leader_frames"> leader_frames) {
        // leader_frames carries over what the caller has already skipped, so that the judgement
        // can count blank frames that are not in data.
        return tapewise::judge_tape(data.bytes(), whole, leader_frames.value);
      },
      py::arg("data"), py::arg("whole") = true, py::arg("leader_frames") = 0,
      "A tape's kind judged as a person would, past any blank leader: a TapeJudgement. whole\n"
      "says whether data is all of the tape; leader_frames, the blank frames before it that the\n"
      "caller passed over.");
  module.def(
      "punch_read_in",
      [](const MemoryWords& memory, Start start, Count<"leader"> leader, Count<"trailer"> trailer) {
        // MemoryWords has checked the addresses and words, and Start the start, so the punching
        // gets only values in range. The string it returns is copied into bytes.
        return py::bytes(tapewise::punch_read_in(
            memory.memory, static_cast<std::uint32_t>(start.value), leader.value, trailer.value));
      },
      py::arg("memory"), py::arg("start"), py::arg("leader") = 0, py::arg("trailer") = 0,
      "A read-in tape: a dio and word pair for each address of memory (a dict of address to\n"
      "word) in ascending order, then 'jmp start', between leader and trailer blank frames.");
  module.def(
      "punch_blocks",
      [](const Bytes<"read_in">& read_in, const MemoryWords& memory, Start start,
         Count<"block_words"> block_words, Count<"trailer"> trailer) {
        // read_in is only viewed, which is enough: its buffer is held until this call returns, and
        // the finished tape is a new string.
        return py::bytes(tapewise::punch_blocks(read_in.bytes(), memory.memory,
                                                static_cast<std::uint32_t>(start.value),
                                                block_words.value, trailer.value));
      },
      py::arg("read_in"), py::arg("memory"), py::arg("start"),
      py::arg("block_words") = tapewise::kBlockWordsDefault, py::arg("trailer") = 0,
      "Loader blocks after a read-in part: read_in, a block for each run of addresses of\n"
      "memory, at most block_words words each, 'jmp start' and trailer blank frames. Raises\n"
      "ValueError for memory that loads 0o7777, block_words 0, or a read_in that is not a\n"
      "read-in part ending with its jmp.");
  module.def(
      "mend_checksums",
      [](const Data& data) {
        // Declared outside the block so that the result is still there when the GIL is back, which
        // making the bytes object needs.
        std::string mended;
        {
          const MaybeReleased released(data.large());
          mended = tapewise::mend_checksums(data.bytes());
        }
        return py::bytes(mended);
      },
      py::arg("data"), "The tape with each complete block's checksum punched anew to match.");
  bind_assembler(module);
  bind_comparison(module);
  bind_merge(module);

  module.def(
      "program_source",
      [](const Data& data, const std::string& name, Field field) {
        // The name and the field were converted before this, and the returned string becomes a str
        // after the lambda has ended, so no Python object is touched while the GIL is released.
        const MaybeReleased released(data.large());
        return tapewise::program_source(data.bytes(), name, static_cast<unsigned>(field.value));
      },
      py::arg("data"), py::arg("name") = "-", py::arg("field") = 0,
      "The program of a tape as PDP-1 MACRO source, which assembles into a tape that loads\n"
      "the same words and starts at the same address; name is the tape's, for its title\n"
      "and header ('-' is standard input). Read into another field, the source is the same\n"
      "but for a line of its header that names the field.");
  module.def(
      "memory_source",
      [](const MemoryWords& memory, std::optional<Start> start, const std::string& title) {
        // Carries "no start" on as an empty optional, so that a start of 0 is not mistaken for a
        // missing one.
        std::optional<std::uint32_t> from;
        if (start) from = static_cast<std::uint32_t>(start->value);
        return tapewise::memory_source(memory.memory, from, title);
      },
      py::arg("memory"), py::arg("start") = py::none(), py::arg("title") = "program",
      "The words of memory (a dict of address to word) as MACRO source started at start,\n"
      "under the title line title; addresses and start count by their low 12 bits.");

  module.def(
      "report_tape",
      [](const Data& data, const std::optional<std::string>& read_as, Field field) {
        tapewise::TapeReportOptions options;
        // An empty optional compares unequal to a string, so None falls through both tests and
        // through the last branch, and the options keep their own default, which judges the tape.
        if (read_as == "text") {
          options.read_as = tapewise::TapeKind::kText;
        } else if (read_as == "program") {
          options.read_as = tapewise::TapeKind::kProgram;
        } else if (read_as) {
          // Only a string that is neither of the two names gets here. It is thrown before the GIL
          // is released.
          throw py::value_error("read_as must be 'text', 'program' or None, not '" + *read_as +
                                "'");
        }
        options.field = static_cast<unsigned>(field.value);
        // The report goes through JSON text: it is made in C++ without the GIL and parsed by
        // Python's json module afterwards, which saves a binding for each part of the report and
        // keeps the dict in step with the command's output.
        std::string json;
        {
          const MaybeReleased released(data.large());
          json = tapewise::tape_report_json(tapewise::report_tape(data.bytes(), options));
        }
        // The object tapewise-report --json writes, but for its "file".
        return py::module_::import("json").attr("loads")(json);
      },
      py::arg("data"), py::kw_only(), py::arg("read_as") = py::none(), py::arg("field") = 0,
      "What tapewise-report says of a tape, as the dict that tapewise-report --json writes\n"
      "(without its 'file'): its kind, its parts, faults and counts, the SHA-256 of its bytes\n"
      "and of the memory its program loads, and how the PDP-1 simulator loads it. read_as is\n"
      "'text' or 'program' to read it so whatever it looks like, as --text and --program.");

  // What each frame means, and where each byte of a job's input goes.
  const auto names = [](const char* (*name)(int) noexcept) {
    py::list found;
    // The library's functions return a null pointer past the last name, which ends the loop. Place
    // i in the tuple is therefore the number i, and the per-frame bytes can be used directly as
    // indexes.
    for (int i = 0; name(i) != nullptr; ++i) found.append(name(i));
    return py::tuple(found);
  };
  // Ids and labels are asked for with the same numbers, so the two tuples of a pair run parallel:
  // text_meanings[i] describes text_meaning_ids[i].
  module.attr("text_meaning_ids") = names(&tapewise::text_meaning_id);
  module.attr("text_meanings") = names(&tapewise::text_meaning_label);
  module.attr("list_meaning_ids") = names(&tapewise::list_meaning_id);
  module.attr("list_meanings") = names(&tapewise::list_meaning_label);
  module.attr("program_frame_meaning_ids") = names(&tapewise::program_frame_meaning_id);
  module.attr("program_frame_meanings") = names(&tapewise::program_frame_meaning_label);

  py::class_<FrameMeanings>(
      module, "FrameMeanings",
      "For each frame read, a byte or a number: text, its meaning to tape to text (a place in\n"
      "text_meaning_ids), and character, the character it gives there (0 for none); listing,\n"
      "its meaning to the listing (a place in list_meaning_ids), word, its word's number from\n"
      "0 (an array of 'I'), and bits, the six bits it gives a word.")
      .def_readonly("text", &FrameMeanings::text)
      .def_readonly("character", &FrameMeanings::character)
      .def_readonly("listing", &FrameMeanings::listing)
      .def_readonly("word", &FrameMeanings::word)
      .def_readonly("bits", &FrameMeanings::bits)
      .def("__len__", [](const FrameMeanings& meanings) { return py::len(meanings.text); });

  py::class_<FrameReaderObject> frame_reader(
      module, "FrameReader",
      "What each frame of a tape means to tape to text and to the listing, read in pieces cut\n"
      "anywhere: the case and the word carry on from piece to piece. Calls from several\n"
      "threads take turns, each whole. Given a title, (first, end) as text_title() finds it,\n"
      "it reads the title's frames as leader_title.");
  // A title is counted in frames from the start of the tape, so it is given when the reader is
  // made, before any piece has been read.
  frame_reader.def(py::init<std::optional<std::pair<std::uint64_t, std::uint64_t>>>(),
                   py::arg("title") = py::none());
  frame_reader.def("read", locked(&FrameReaderObject::read), py::arg("data"),
                   "The meanings of the piece's frames: a FrameMeanings.");
  frame_reader.def("skip", locked(&FrameReaderObject::skip), py::arg("data"),
                   "Carries the case and the word on past the piece, quickly, giving nothing.");
  frame_reader.def("copy", locked(&FrameReaderObject::copy),
                   "A reader at the same place, which reads on from there as this one would.");
  // The same method again, so that copy.copy() works. It takes the lock too, and the copy starts
  // between two pieces.
  frame_reader.def("__copy__", locked(&FrameReaderObject::copy));
  module.def(
      "frame_meanings",
      [](const Data& data) {
        // The title is looked for first, because a reader must know it from the start. The reader
        // is local to this call, so it is used without taking its lock.
        FrameReaderObject fresh(title_tuple(tapewise::text_title(
            reinterpret_cast<const unsigned char*>(data.bytes().data()), data.bytes().size())));
        return fresh.read(data);
      },
      py::arg("data"),
      "What each frame of a whole tape means, as one FrameReader reads them, told the title\n"
      "in the tape's leader.");
  module.def(
      "text_title",
      [](const Data& data) {
        // Gives the title as (first, end), the form in which FrameReader takes it, or None, which
        // FrameReader takes as well.
        return title_tuple(tapewise::text_title(
            reinterpret_cast<const unsigned char*>(data.bytes().data()), data.bytes().size()));
      },
      py::arg("data"),
      "Where a title punched in the leader of a text tape is, (first, end), frames first to\n"
      "end - 1, or None; judged from the tape's first title_reach frames.");
  // Published so that a caller who reads in pieces knows how many frames to have at hand before
  // asking text_title().
  module.attr("title_reach") = tapewise::kTitleReach;
  py::class_<TextTape>(module, "TextTape",
                       "A whole text tape read as its ends and its text, as tapewise-report "
                       "reads it.")
      .def_readonly("counts", &TextTape::counts)
      .def_readonly("title", &TextTape::title)
      .def_readonly("text_first_frame", &TextTape::text_first_frame)
      .def_readonly("closing_frame", &TextTape::closing_frame)
      .def_readonly("first_frames", &TextTape::first_frames)
      .def_readonly("intact", &TextTape::intact);
  // Takes the whole tape at once. A piece would be judged as if the tape ended there, and its
  // trailer and closing frame would be missed.
  module.def("read_text_tape", &read_text_tape, py::arg("data"),
             "Reads a whole text tape: a TextTape, with its counts, title, closing frame, the\n"
             "first ten frames of bad_parity, bit6, no_character and after_closing, and whether\n"
             "it is intact.");

  py::class_<ProgramFrames>(
      module, "ProgramFrames",
      "For each frame of a program tape: meaning, what it is to the reader (a place in\n"
      "program_frame_meaning_ids); place, among its word's three frames (0 to 2, 255 for a\n"
      "frame of no word); bits, its six bits; word, its word; and address, where the word is\n"
      "stored or what it names, field added (0 for none). word and address are arrays of 'I'.")
      .def_readonly("meaning", &ProgramFrames::meaning)
      .def_readonly("place", &ProgramFrames::place)
      .def_readonly("bits", &ProgramFrames::bits)
      .def_readonly("word", &ProgramFrames::word)
      .def_readonly("address", &ProgramFrames::address)
      .def("__len__", [](const ProgramFrames& frames) { return py::len(frames.meaning); });
  // One call for the whole tape: unlike FrameReader, it has no form that goes on from piece to
  // piece.
  module.def("program_frames", &program_frames, py::arg("data"), py::arg("field") = 0,
             "What each frame of a whole program tape, loaded into the field, is to the reader: "
             "a\nProgramFrames.");

  py::class_<PlacesObject> places(
      module, "Places",
      "Where each byte of a job's input ends in its output, read in pieces cut anywhere. job\n"
      "is 'encode', 'decode', 'list' or 'unlist', with the options its stream takes. Calls\n"
      "from several threads take turns, each whole.");
  places.def(py::init([](const std::string& job, Count<"leader"> leader, Count<"trailer"> trailer,
                         CInt<"perline"> perline, CInt<"gap"> gap, const KernelName& kernel) {
               // The factory checks that the options suit the job and raises ValueError if they do
               // not; a kernel name is judged later, by the library.
               return PlacesObject::make(job, leader.value, trailer.value,
                                         static_cast<int>(perline.value),
                                         static_cast<int>(gap.value), kernel.name);
             }),
             py::arg("job"), py::kw_only(), py::arg("leader") = 0, py::arg("trailer") = 0,
             py::arg("perline") = tapewise::kPerlineDefault, py::arg("gap") = tapewise::kGapDefault,
             py::arg("kernel") = py::none());
  // With offsets 3, 3, 5 after offset was 2, the first byte made one byte of output, the second
  // none and the third two. The type shown in the signature is array[int], as the object is an
  // array.array.
  places.def("read", locked<Typed<"array[int]">>(&PlacesObject::read), py::arg("data"),
             "For each byte of the piece, the offset in the job's whole output once it has been\n"
             "taken: an array of 'Q'. Byte i made the output from the offset before it (offset,\n"
             "before the piece, for its first) up to its own.");
  // Moves offset and the job's state on just as read() does, but returns None and needs no memory
  // for the answers.
  places.def("skip", locked(&PlacesObject::skip), py::arg("data"),
             "Carries the job on past the piece at its full speed, giving nothing.");
  places.def_property_readonly("offset", locked(&PlacesObject::offset),
                               "The output so far: where the next byte's output starts.");
  places.def_property_readonly(
      "error", locked<Typed<"Optional[ListingError]">>(&PlacesObject::error),
      "For 'unlist': None while the listing reads well, then the ListingError.");
  // Bound without the lock, since the name is set when the object is made and stays.
  places.def_property_readonly("job", &PlacesObject::job, "The job, as given.");
  places.def("copy", locked(&PlacesObject::copy),
             "Places at the same place, which read on from there as these would.");
  // Lets copy.copy() give the same independent Places as copy(): one can be kept as a mark in the
  // input while the other reads on.
  places.def("__copy__", locked(&PlacesObject::copy));
}
