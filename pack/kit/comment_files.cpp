/*
 * Turns comments from a file or the command line into DOS text. Both ways end in a Cp437Text that
 * converted() unpacks, except for a file declared as code page 437, whose bytes need no
 * conversion. Failures are appended to the caller's list of problems rather than stopping
 * anything.
 */
#include "pack/kit/comment_files.h"

#include <stdint.h>

#include <utility>

#include "pack/kit/texts.h"
#include "pack/platform/file_io.h"
#include "pack/platform/host_system.h"

namespace pack {
namespace {

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The text comes back even when there were errors, so a caller has to look at `problems` to know
// whether it is complete.
Comment converted(const Cp437Text& text, const std::string& origin, std::vector<std::string>& problems) {
  for (const std::string& place : text.errors) problems.push_back(origin + ": " + place);
  return {dos_comment_text(text.bytes), text.replaced};
}

}  // namespace

std::optional<CommentEncoding> comment_encoding_named(std::string_view name) {
  const std::string lower = lower_case(name);
  if (lower == "utf-8" || lower == "utf8") return CommentEncoding{CommentEncoding::UTF8, nullptr};
  if (lower == "cp437" || lower == "ibm437") return CommentEncoding{CommentEncoding::CP437, nullptr};
  for (const CodePage& page : code_pages()) {
    // The result points into the table behind code_pages(), not at a copy. The names there have to
    // be in small letters to match `lower`.
    if (lower == page.name || lower == page.other_name) return CommentEncoding{CommentEncoding::CODE_PAGE, &page};
  }
  return std::nullopt;
}

std::string comment_encoding_names() {
  std::string names = "utf-8, cp437";
  for (const CodePage& page : code_pages()) names.append(", ").append(page.name);
  return names;
}

Comment read_comment_file(const std::string& file, CommentEncoding encoding, std::vector<std::string>& problems) {
  std::string error;
  // More than a DOS screen can page through is no comment.
  constexpr uint64_t COMMENT_LIMIT = 64 * 1024;
  const std::vector<uint8_t> bytes = read_whole_file(host_path(file), error, COMMENT_LIMIT);
  if (!error.empty()) {
    problems.push_back(error);
    return {};
  }
  const std::string text(bytes.begin(), bytes.end());
  // A file said to be code page 437 that starts with a byte-order mark falls through to the
  // conversion below, with a null code page, because the mark outranks the choice.
  if (encoding.kind == CommentEncoding::CP437 && !has_byte_order_mark(text)) return {dos_comment_text(text), {}};
  return converted(cp437_from_text(text, encoding.kind == CommentEncoding::CODE_PAGE ? encoding.code_page : nullptr),
                   file, problems);
}

Comment comment_from_text(const std::string& text, const std::string& origin, std::vector<std::string>& problems) {
  return converted(cp437_from_utf8(text), origin, problems);
}

}  // namespace pack
