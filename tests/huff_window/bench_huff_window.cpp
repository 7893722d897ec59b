// Method 11 speed on files of this machine: decoding the way the extractor
// steps it (blocks of 65,024 bytes, an output buffer as large, at most 4,096
// bytes of output per step), and encoding. With MELDOR_BENCH_PACKAGE set to
// a folder, also decoding its files one after the other, each a stream of
// its own, as a kit of them is extracted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "codecs/encoders/encoders.h"
#include "codecs/host/step_driver.h"
#include "huff_window_sample_data.h"

namespace {

using huff_window_test::NamedFile;

void bench_decode(benchmark::State& bench, const NamedFile& file) {
  const std::vector<uint8_t> stream = codecs::huff_window_encode(file.bytes.data(), file.bytes.size());
  // The extractor's blocks and buffer; the output is only counted.
  codecs::StepPlan plan = codecs::extractor_plan();
  plan.exact_buffers = false;
  plan.keep_output = false;
  for (auto _ : bench) {
    const codecs::StepRun run = codecs::run_huff_window(stream, plan);
    if (!run.done || run.produced != file.bytes.size()) bench.SkipWithError("wrong size");
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * file.bytes.size()));
  bench.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(file.bytes.size());
}

void bench_decode_package(benchmark::State& bench, const std::vector<std::vector<uint8_t>>& streams, size_t bytes) {
  codecs::StepPlan plan = codecs::extractor_plan();
  plan.exact_buffers = false;
  plan.keep_output = false;
  for (auto _ : bench) {
    size_t produced = 0;
    for (const std::vector<uint8_t>& stream : streams) produced += codecs::run_huff_window(stream, plan).produced;
    if (produced != bytes) bench.SkipWithError("wrong size");
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * bytes));
  bench.counters["files"] = static_cast<double>(streams.size());
}

void register_package(const char* folder) {
  static std::vector<std::vector<uint8_t>> streams;
  size_t bytes = 0;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    const std::vector<uint8_t> file = huff_window_test::read_file(item.path().string());
    streams.push_back(codecs::huff_window_encode(file.data(), file.size()));
    bytes += file.size();
  }
  benchmark::RegisterBenchmark("huff_window_decode package", bench_decode_package, streams, bytes)
      ->Unit(benchmark::kMillisecond);
}

void bench_encode(benchmark::State& bench, const NamedFile& file) {
  size_t compressed = 0;
  for (auto _ : bench) compressed = codecs::huff_window_encode(file.bytes.data(), file.bytes.size()).size();
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * file.bytes.size()));
  bench.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(file.bytes.size());
}

const bool registered = [] {
  static const std::vector<NamedFile> files = huff_window_test::machine_files();
  for (const NamedFile& file : files) {
    benchmark::RegisterBenchmark(("huff_window_decode " + file.name).c_str(), bench_decode, file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("huff_window_encode " + file.name).c_str(), bench_encode, file)
        ->Unit(benchmark::kMillisecond);
  }
  if (const char* folder = std::getenv("MELDOR_BENCH_PACKAGE")) register_package(folder);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
