// Method 11 speed on files of this machine: decoding the way the extractor
// steps it (blocks of 65,024 bytes, 4,096 bytes of output per step), and encoding.
#include <benchmark/benchmark.h>

#include <memory>

#include "codecs/encoders.h"
#include "codecs/huff_window_state.h"
#include "sample_data.h"

namespace {

using huff_window_test::NamedFile;

constexpr uint16_t BLOCK = 65024;
constexpr uint16_t OFFER = 4096;

size_t decode(const std::vector<uint8_t>& stream, codecs::HuffWindowState* state, uint8_t* output) {
  codecs::huff_window_init(state);
  size_t produced = 0;
  size_t at = 0;
  for (;;) {
    size_t left = stream.size() - at < BLOCK ? stream.size() - at : BLOCK;
    const uint16_t final = at + left == stream.size();
    for (;;) {
      uint16_t in = static_cast<uint16_t>(left);
      uint16_t out = OFFER;
      uint16_t done = codecs::huff_window_step(stream.data() + at, &in, output, &out, state, final);
      produced += out;
      at += in;
      left -= in;
      if (done) return produced;
      if (left == 0) break;
    }
  }
}

void bench_decode(benchmark::State& bench, const NamedFile& file) {
  const std::vector<uint8_t> stream = codecs::huff_window_encode(file.bytes.data(), file.bytes.size());
  auto block = std::make_unique<codecs::HuffWindowBlock>();
  std::vector<uint8_t> output(OFFER);
  for (auto _ : bench) benchmark::DoNotOptimize(decode(stream, &block->state, output.data()));
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * file.bytes.size()));
  bench.counters["ratio"] = static_cast<double>(stream.size()) / file.bytes.size();
}

void bench_encode(benchmark::State& bench, const NamedFile& file) {
  size_t compressed = 0;
  for (auto _ : bench) compressed = codecs::huff_window_encode(file.bytes.data(), file.bytes.size()).size();
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * file.bytes.size()));
  bench.counters["ratio"] = static_cast<double>(compressed) / file.bytes.size();
}

const bool registered = [] {
  static const std::vector<NamedFile> files = huff_window_test::machine_files();
  for (const NamedFile& file : files) {
    benchmark::RegisterBenchmark(("huff_window_decode " + file.name).c_str(), bench_decode, file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("huff_window_encode " + file.name).c_str(), bench_encode, file)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
