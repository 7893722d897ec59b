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
#include <memory>
#include <string>
#include <vector>

#include "codecs/encoders.h"
#include "codecs/lzw_rle.h"
#include "codecs/lzw_rle_state.h"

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

// Expands the stream as the extraction loop does: 65,024-byte blocks, the
// unconsumed rest offered again, 4,096 bytes of space per step.
size_t expand(const Bytes& stream, codecs::LzwRleState* state, uint8_t* output) {
  codecs::lzw_rle_init(state);
  size_t read = 0, produced_total = 0;
  for (;;) {
    uint16_t left = static_cast<uint16_t>(std::min<size_t>(65024, stream.size() - read));
    const uint8_t* block = stream.data() + read;
    read += left;
    uint16_t final = left == 0 || read == stream.size();
    do {
      uint16_t consumed = left, produced = 4096;
      uint16_t done = codecs::lzw_rle_step(block, &consumed, output, &produced, state, final);
      benchmark::DoNotOptimize(output);
      produced_total += produced;
      if (done) return produced_total;
      block += consumed;
      left = static_cast<uint16_t>(left - consumed);
    } while (left != 0);
  }
}

void decode(benchmark::State& bench, const Sample& sample) {
  Bytes stream = codecs::lzw_rle_encode(sample.data.data(), sample.data.size());
  auto state = std::make_unique<codecs::LzwRleState>();
  std::vector<uint8_t> output(4096);
  for (auto _ : bench) {
    if (expand(stream, state.get(), output.data()) != sample.data.size()) bench.SkipWithError("wrong size");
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
