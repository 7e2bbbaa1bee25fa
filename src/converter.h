// What the three converters share: an Output in front of the Sink, one job
// (Encoding, Decoding or Listing) that carries its state from piece to
// piece, and the rules about the end.
#ifndef TAPEWISE_CONVERTER_H
#define TAPEWISE_CONVERTER_H

#include <span>

#include "output.h"

namespace tapewise {

template <class Job>
class Converter {
 public:
  Converter(Sink& sink, Job job) : out_(sink), job_(job) {}

  // Everything a piece makes reaches the Sink before write returns, so
  // that a pipeline keeps moving while the input trickles in. False once
  // the Sink has failed, and after close, when the piece is dropped.
  bool write(std::span<const unsigned char> input) {
    if (closed_) return false;
    job_.write(input, out_);
    return out_.flush();
  }

  // Ends the job once, however often it is called.
  bool close() {
    if (!closed_) job_.close(out_);
    closed_ = true;
    return out_.flush();
  }

  const Job& job() const { return job_; }

 private:
  Output out_;
  Job job_;
  bool closed_ = false;
};

}  // namespace tapewise

#endif  // TAPEWISE_CONVERTER_H
