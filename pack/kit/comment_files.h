// Comment files: the archive's and the entries' comments as a kit maker
// writes them, read into the form the extractor shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/kit/code_pages.h"

namespace pack {

// How a comment file's bytes are read. A byte-order mark (UTF-8, UTF-16)
// decides whatever is chosen here.
struct CommentEncoding {
  enum Kind : uint8_t {
    UTF8,       // converted to code page 437
    CP437,      // taken as they are
    CODE_PAGE,  // a single-byte code page, converted to code page 437
  };
  Kind kind = UTF8;
  const CodePage* code_page = nullptr;  // for CODE_PAGE
};

// The encoding of that name ("utf-8", "cp437", "cp1252", "windows-1252",
// "iso-8859-15", letters in either case); none for an unknown name.
std::optional<CommentEncoding> comment_encoding_named(std::string_view name);

// Every name comment_encoding_named takes first: "utf-8, cp437, cp850, ...".
std::string comment_encoding_names();

// A comment as the extractor shows it: in code page 437 with CR LF line
// ends, and the characters put in others' places ("\u2014 by -").
struct Comment {
  std::string text;
  std::vector<std::string> replaced;
};

// A comment file read in `encoding`. What fails is added to `problems`,
// each line naming the file.
Comment read_comment_file(const std::string& file, CommentEncoding encoding, std::vector<std::string>& problems);

// A comment given as text on the command line, in UTF-8; what fails is
// added to `problems`, each line naming `origin`.
Comment comment_from_text(const std::string& text, const std::string& origin, std::vector<std::string>& problems);

}  // namespace pack
