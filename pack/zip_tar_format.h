// The zip and tar formats that convert writes and create reads, told by a
// file's name, and whether this build can read and write them at all.
#pragma once

#include <stddef.h>

#include <optional>
#include <string>
#include <string_view>

namespace pack {

enum class ZipTarFormat { ZIP, TAR, TAR_GZIP, TAR_XZ };

// The format a file name asks for by its suffix (".zip", ".tar", ".tar.gz"
// or ".tgz", ".tar.xz"), letters in either case; none for any other name.
std::optional<ZipTarFormat> zip_tar_format_of(const std::string& file);

// Where a format keeps comments. A zip keeps the archive's comment in its
// own comment field; a tar (pax headers) keeps each entry's comment as the
// extended attribute user.xdg.comment, which tar restores with --xattrs.
bool keeps_archive_comment(ZipTarFormat format);
bool keeps_entry_comments(ZipTarFormat format);

// The longest comment a zip holds; a longer one is cut there.
constexpr size_t ZIP_COMMENT_LIMIT = 65535;

// Empty where this build reads and writes zips and tars; else why it does
// not, a sentence for an error message and for --help.
std::string_view zip_tar_missing();

}  // namespace pack
