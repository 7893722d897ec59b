// Method 10 on real files: decoding throughput (MB/s of output) with the
// extraction loop's sizes, encoding throughput and the compressed size.
//
//   bench_lzw_rle [benchmark flags] [FILE or FOLDER...]
// A file is one entry; a folder is one sample of its files (all levels
// down), each coded as an entry of its own, as in a kit. Without arguments:
// the license texts, the C++ library headers, the cmake executable and a gzip
// file from the system, each read at run time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/encoders/encoders.h"
#include "codecs/host/step_driver.h"
#include "test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

struct Sample {
  std::string name;
  std::vector<Bytes> entries;

  size_t size() const {
    size_t total = 0;
    for (const Bytes& entry : entries) total += entry.size();
    return total;
  }
};

using test_support::read_file;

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

// The regular files of `dir` and its folders, in path order, one entry each.
std::vector<Bytes> folder_entries(const fs::path& dir) {
  std::vector<fs::path> paths;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file() && !entry.is_symlink()) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Bytes> entries;
  for (const fs::path& path : paths) entries.push_back(read_file(path));
  return entries;
}

Sample sample_of(const fs::path& path) {
  std::string name = path.filename().string();
  if (name.empty()) name = path.parent_path().filename().string();
  if (fs::is_directory(path)) return {name, folder_entries(path)};
  return {name, {read_file(path)}};
}

std::vector<Sample> default_samples() {
  return {
      {"licenses", {joined_files("/usr/share/common-licenses", "")}},
      {"cxx_headers", {joined_files("/usr/include/c++/12/bits", ".h")}},
      {"cmake_executable", {read_file("/usr/bin/cmake")}},
      {"gzip_file", {read_file("/usr/share/doc/libgnutls30/changelog.gz")}},
  };
}

// The extractor's blocks and buffer; the output is only counted.
codecs::StepPlan decoding_plan() {
  codecs::StepPlan plan = codecs::extractor_plan();
  plan.exact_buffers = false;
  plan.keep_output = false;
  return plan;
}

size_t encoded_size(const Sample& sample) {
  size_t compressed = 0;
  for (const Bytes& entry : sample.entries) compressed += codecs::lzw_rle_encode(entry.data(), entry.size()).size();
  return compressed;
}

void decode(benchmark::State& bench, const Sample& sample) {
  std::vector<Bytes> streams;
  for (const Bytes& entry : sample.entries) streams.push_back(codecs::lzw_rle_encode(entry.data(), entry.size()));
  const codecs::StepPlan plan = decoding_plan();
  for (auto _ : bench) {
    for (size_t i = 0; i < streams.size(); ++i) {
      const codecs::StepRun run = codecs::run_lzw_rle(streams[i], plan);
      if (!run.done || run.produced != sample.entries[i].size()) bench.SkipWithError("wrong size");
    }
  }
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * sample.size()));
}

void encode(benchmark::State& bench, const Sample& sample) {
  size_t compressed = 0;
  for (auto _ : bench) compressed = encoded_size(sample);
  const size_t original = sample.size();
  bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * original));
  bench.counters["original"] = static_cast<double>(original);
  bench.counters["compressed"] = static_cast<double>(compressed);
  bench.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(original);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<Sample> samples;
  for (int i = 1; i < argc; ++i) samples.push_back(sample_of(argv[i]));
  if (samples.empty()) samples = default_samples();
  for (const Sample& sample : samples) {
    if (sample.size() == 0) continue;
    benchmark::RegisterBenchmark(("decode/" + sample.name).c_str(), decode, sample)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("encode/" + sample.name).c_str(), encode, sample)->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
