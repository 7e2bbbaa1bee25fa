// The three converters without any I/O: input already in memory, output
// counted and thrown away, so the figures are the converters' own speed.
//
//   build/release/benchmarks/tapewise_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "inputs.h"
#include "tapewise/program_tape.h"
#include "tapewise/tapewise.h"

namespace {

constexpr std::size_t kInputSize = 1U << 20;
constexpr std::size_t kChunkSize = 64U << 10;  // as the program reads

class CountingSink final : public tapewise::Sink {
 public:
  bool put(const unsigned char* /*bytes*/, std::size_t size) override {
    count += size;
    return true;
  }
  std::size_t count = 0;
};

// One of the benchmark's inputs, made once.
template <std::string (*kMake)(tapewise::bench::Random&, std::size_t)>
const std::string& input() {
  static const std::string bytes = [] {
    tapewise::bench::Random random(tapewise::bench::kSeed);
    return kMake(random, kInputSize);
  }();
  return bytes;
}

const std::string& text() { return input<tapewise::bench::english>(); }
const std::string& binary_tape() { return input<tapewise::bench::binary_tape>(); }
const std::string& random_bytes() { return input<tapewise::bench::random_bytes>(); }
const std::string& program_tape() { return input<tapewise::bench::program_tape>(); }

const std::string& text_tape() {
  static const std::string bytes = tapewise::encode(text());
  return bytes;
}

template <class Converter, class... Args>
void run(benchmark::State& state, const std::string& input, Args... args) {
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());
  for (auto _ : state) {
    CountingSink sink;
    Converter converter(sink, args...);
    for (std::size_t at = 0; at < input.size(); at += kChunkSize) {
      converter.write(data + at, std::min(kChunkSize, input.size() - at));
    }
    converter.close();
    benchmark::DoNotOptimize(sink.count);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_encode_text(benchmark::State& state) { run<tapewise::Encoder>(state, text()); }
void BM_decode_tape(benchmark::State& state) { run<tapewise::Decoder>(state, text_tape()); }
void BM_list_binary_tape(benchmark::State& state) { run<tapewise::Lister>(state, binary_tape()); }
void BM_list_random(benchmark::State& state) { run<tapewise::Lister>(state, random_bytes()); }
// What a program tape loads, against the listing of the same tape.
void BM_list_program_tape(benchmark::State& state) { run<tapewise::Lister>(state, program_tape()); }
// The reader of program tapes in the converters' shape, its report left
// unwritten: what it costs is the reading.
class ProgramReading {
 public:
  explicit ProgramReading(tapewise::Sink& /*sink*/) {}
  bool write(const unsigned char* bytes, std::size_t size) { return reader_.write(bytes, size); }
  bool close() { return reader_.close(); }

 private:
  tapewise::ProgramListener listener_;
  tapewise::ProgramReader reader_{listener_};
};
void BM_read_program_tape(benchmark::State& state) { run<ProgramReading>(state, program_tape()); }

// A tape's kind is judged from at most kJudgedFrames from its first hole,
// however long the tape, so each figure is the speed of one judgement of
// that stretch: a program tape, a text tape, and random bytes, where
// every test the judgement makes is made.
void judge(benchmark::State& state, const std::string& input) {
  while (state.KeepRunning()) {
    const tapewise::TapeJudgement judgement = tapewise::judge_tape(input);
    benchmark::DoNotOptimize(judgement.kind);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(
      state.iterations() * std::min(input.size(), tapewise::kJudgedFrames)));
}
void BM_judge_program_tape(benchmark::State& state) { judge(state, program_tape()); }
void BM_judge_text_tape(benchmark::State& state) { judge(state, text_tape()); }
void BM_judge_random(benchmark::State& state) { judge(state, random_bytes()); }

BENCHMARK(BM_encode_text);
BENCHMARK(BM_decode_tape);
BENCHMARK(BM_list_binary_tape);
BENCHMARK(BM_list_random);
BENCHMARK(BM_list_program_tape);
BENCHMARK(BM_read_program_tape);
BENCHMARK(BM_judge_program_tape);
BENCHMARK(BM_judge_text_tape);
BENCHMARK(BM_judge_random);

}  // namespace

BENCHMARK_MAIN();
