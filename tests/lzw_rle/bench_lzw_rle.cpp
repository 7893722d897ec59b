// Method 10 on real files: decoding throughput (MB/s of output) with the
// extraction loop's sizes, encoding throughput and the compressed size.
//
//   bench_lzw_rle [benchmark flags] [FILE...]
// Without files: the license texts, the C++ library headers, the cmake
// executable and a gzip file from the system, each read at run time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "codecs/encoders/encoders.h"
#include "codecs/host/step_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

struct Sample {
  std::string name;
  Bytes data;
};

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The regular files of `dir` whose names end in `suffix`, joined in name order.
Bytes joined_files(const fs::path& dir, const std::string& suffix) {
  std::vector<fs::path> paths;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir, error)) {
    std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !entry.is_symlink() && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      paths.push_back(entry.path());
    }
  }
  std::sort(paths.begin(), paths.end());
  Bytes out;
  for (const fs::path& path : paths) {
    Bytes data = read_file(path);
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

std::vector<Sample> default_samples() {
  return {
      {"licenses", joined_files("/usr/share/common-licenses", "")},
      {"cxx_headers", joined_files("/usr/include/c++/12/bits", ".h")},
      {"cmake_executable", read_file("/usr/bin/cmake")},
      {"gzip_file", read_file("/usr/share/doc/libgnutls30/changelog.gz")},
  };
}

// The extractor's blocks and buffer; the output is only counted.
codecs::StepPlan decoding_plan() {
  codecs::StepPlan plan = codecs::extractor_plan();
  plan.exact_buffers = false;
  plan.keep_output = false;
  return plan;
}

void decode(benchmark::State& bench, const Sample& sample) {
  Bytes stream = codecs::lzw_rle_encode(sample.data.data(), sample.data.size());
  const codecs::StepPlan plan = decoding_plan();
  for (auto _ : bench) {
    const codecs::StepRun run = codecs::run_lzw_rle(stream, plan);
    if (!run.done || run.produced != sample.data.size()) bench.SkipWithError("wrong size");
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * sample.data.size()));
}

void encode(benchmark::State& bench, const Sample& sample) {
  size_t compressed = 0;
  for (auto _ : bench) compressed = codecs::lzw_rle_encode(sample.data.data(), sample.data.size()).size();
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * sample.data.size()));
  bench.counters["original"] = static_cast<double>(sample.data.size());
  bench.counters["compressed"] = static_cast<double>(compressed);
  bench.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(sample.data.size());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<Sample> samples;
  for (int i = 1; i < argc; ++i) samples.push_back({fs::path(argv[i]).filename().string(), read_file(argv[i])});
  if (samples.empty()) samples = default_samples();
  for (const Sample& sample : samples) {
    if (sample.data.empty()) continue;
    benchmark::RegisterBenchmark(("decode/" + sample.name).c_str(), decode, sample)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("encode/" + sample.name).c_str(), encode, sample)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
