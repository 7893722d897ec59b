#include "pack/kit/zip_tar.h"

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

}  // namespace

std::optional<ZipTarFormat> zip_tar_format_of(const std::string& file) {
  if (ends_with_case_blind(file, ".zip")) return ZipTarFormat::ZIP;
  if (ends_with_case_blind(file, ".tar")) return ZipTarFormat::TAR;
  if (ends_with_case_blind(file, ".tar.gz") || ends_with_case_blind(file, ".tgz")) return ZipTarFormat::TAR_GZIP;
  if (ends_with_case_blind(file, ".tar.xz")) return ZipTarFormat::TAR_XZ;
  return std::nullopt;
}

bool keeps_archive_comment(ZipTarFormat format) { return format == ZipTarFormat::ZIP; }
bool keeps_entry_comments(ZipTarFormat format) { return format != ZipTarFormat::ZIP; }

}  // namespace pack
