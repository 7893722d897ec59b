#include <gtest/gtest.h>

#include <string>

#include "pack/kit/texts.h"

namespace pack {
namespace {

TEST(CommentText, LineEndsBecomeCrLfAndTheLastIsDropped) {
  EXPECT_EQ(dos_comment_text("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd");
}

TEST(CommentText, ScreenRowsCountWrappedLines) {
  const struct {
    std::string text;
    size_t rows;
  } cases[] = {
      {"", 1},
      {"one line", 1},
      {"a\r\nb\r\nc", 3},
      {"a\r\n\r\nc", 3},
      {std::string(80, 'x'), 1},
      {std::string(81, 'x'), 2},
      {std::string(161, 'x') + "\r\nend", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(screen_rows(c.text), c.rows) << c.text;
}

}  // namespace
}  // namespace pack
