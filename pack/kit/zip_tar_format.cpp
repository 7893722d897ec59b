#include "pack/kit/zip_tar.h"

#include <utility>

namespace pack {
namespace {

bool ends_with_case_blind(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t at = 0; at < suffix.size(); ++at) {
    char c = text[text.size() - suffix.size() + at];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[at]) return false;
  }
  return true;
}

// Each format by its suffix; the first of a format is the one it is written with.
constexpr std::pair<std::string_view, ZipTarFormat> SUFFIXES[] = {
    {".zip", ZipTarFormat::ZIP},           {".tar", ZipTarFormat::TAR},        {".tar.gz", ZipTarFormat::TAR_GZIP},
    {".tgz", ZipTarFormat::TAR_GZIP},      {".tar.xz", ZipTarFormat::TAR_XZ},  {".tar.bz2", ZipTarFormat::TAR_BZIP2},
    {".tar.zst", ZipTarFormat::TAR_ZSTD}, {".7z", ZipTarFormat::SEVEN_ZIP},
};

}  // namespace

std::optional<ZipTarFormat> zip_tar_format_of(const std::string& file) {
  for (const auto& [suffix, format] : SUFFIXES) {
    if (ends_with_case_blind(file, std::string(suffix))) return format;
  }
  return std::nullopt;
}

std::optional<ZipTarFormat> zip_tar_format_named(const std::string& name) {
  for (const auto& [suffix, format] : SUFFIXES) {
    if (name == suffix.substr(1)) return format;
  }
  return std::nullopt;
}

std::string_view zip_tar_suffix(ZipTarFormat format) {
  for (const auto& [suffix, named] : SUFFIXES) {
    if (named == format) return suffix;
  }
  return {};
}

bool keeps_archive_comment(ZipTarFormat format) { return format == ZipTarFormat::ZIP; }
bool keeps_entry_comments(ZipTarFormat format) { return format != ZipTarFormat::ZIP && format != ZipTarFormat::SEVEN_ZIP; }

}  // namespace pack
