// Comment files: the archive's and the entries' comments as a kit maker
// writes them, read into the form the extractor shows.
#pragma once

#include <string>
#include <vector>

namespace pack {

enum class CommentEncoding { UTF8, CP437 };

// A comment file as the extractor shows it: in code page 437 with CR LF
// line ends. What fails is added to `problems`.
std::string read_comment_file(const std::string& file, CommentEncoding encoding, std::vector<std::string>& problems);

}  // namespace pack
