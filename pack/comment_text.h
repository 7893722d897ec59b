// Comment files as the extractor shows them: lines ended by CR LF.
#pragma once

#include <string>
#include <string_view>

namespace pack {

// Every line end (LF, CR LF or a lone CR) becomes CR LF; one line end at the
// very end is dropped, since the extractor writes a line end after a comment.
std::string dos_comment_text(std::string_view text);

// The rows such a text fills on an 80-column DOS screen, a longer line
// wrapping onto the next.
size_t screen_rows(std::string_view dos_text);

}  // namespace pack
