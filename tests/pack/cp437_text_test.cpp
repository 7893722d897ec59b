#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/cli/json_documents.h"
#include "pack/kit/texts.h"

namespace pack {
namespace {

struct Conversion {
  const char* utf8;
  const char* cp437;
};

TEST(Cp437Text, UnicodeCharactersBecomeTheBytesADosScreenShows) {
  const Conversion cases[] = {
      {"plain ASCII\r\n", "plain ASCII\r\n"},
      {"Caf\xC3\xA9", "Caf\x82"},                     // e acute
      {"\xC2\xBD price", "\xAB price"},               // one half
      {"\xE2\x94\x80\xE2\x95\x90", "\xC4\xCD"},       // box drawing, single and double
      {"\xC3\x9F\xCE\xA3", "\xE1\xE4"},               // sharp s, capital sigma
      {"\xEF\xBB\xBFstart", "start"},                 // a byte-order mark is dropped
  };
  for (const Conversion& c : cases) {
    const Cp437Text converted = cp437_from_utf8(c.utf8);
    EXPECT_TRUE(converted.errors.empty()) << c.utf8;
    EXPECT_EQ(converted.bytes, c.cp437) << c.utf8;
  }
}

struct Refusal {
  const char* utf8;
  std::vector<std::string> errors;
};

TEST(Cp437Text, EveryMissingCharacterAndTheFirstBadByteNameTheirLineAndColumn) {
  const std::string missing = " is not in code page 437, which a DOS screen shows";
  const std::string not_utf8 = ": not UTF-8 (give --comment-encoding cp437 for a file already in code page 437)";
  const Refusal cases[] = {
      {"one\ntwo \xE2\x82\xAC", {"line 2, column 5: the character \xE2\x82\xAC (U+20AC)" + missing}},
      // an em dash, then a copyright sign two lines on: both at once
      {"A \xE2\x80\x94 B\n\n(\xC2\xA9) \xC3\xA9",
       {"line 1, column 3: the character \xE2\x80\x94 (U+2014)" + missing,
        "line 3, column 2: the character \xC2\xA9 (U+00A9)" + missing}},
      {"\xC3\xA9\xC3\xA9\n\n\xE4\xB8\xAD", {"line 3, column 1: the character \xE4\xB8\xAD (U+4E2D)" + missing}},
      {"ab\xFF\xFF \xE2\x82\xAC", {"line 1, column 3" + not_utf8}},  // nothing after a bad byte
      {"\xE2\x82\xAC\xC0\xAF",  // a missing character, then an over-long '/'
       {"line 1, column 1: the character \xE2\x82\xAC (U+20AC)" + missing, "line 1, column 2" + not_utf8}},
      {"x\xED\xA0\x80", {"line 1, column 2" + not_utf8}},  // a UTF-16 surrogate
      {"cut \xC3", {"line 1, column 5" + not_utf8}},
  };
  for (const Refusal& c : cases) {
    const Cp437Text converted = cp437_from_utf8(c.utf8);
    EXPECT_EQ(converted.errors, c.errors) << c.utf8;
  }
}

TEST(Cp437Text, TerminalTextEscapesControlBytesButLineEnds) {
  EXPECT_EQ(utf8_for_terminal("\x82t\xE9\x1B[2J\x1B]52;c;eA==\x07\r\n\tend\x7F"),
            "\xC3\xA9t\xCE\x98\\x1b[2J\\x1b]52;c;eA==\\x07\r\n\tend\\x7f");
}

TEST(Cp437Text, EveryHighByteComesBackFromItsTerminalText) {
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string stored(1, static_cast<char>(byte));
    const Cp437Text back = cp437_from_utf8(utf8_for_terminal(stored));
    EXPECT_TRUE(back.errors.empty()) << byte;
    EXPECT_EQ(back.bytes, stored) << byte;
  }
}

TEST(Cp437Text, TextForAnotherFormatKeepsEveryByteBelow0x80) {
  EXPECT_EQ(utf8_of_cp437("\x82t\xE9\x1B[1m\r\n\x7F\x01"), "\xC3\xA9t\xCE\x98\x1B[1m\r\n\x7F\x01");
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    const std::string stored(1, static_cast<char>(byte));
    EXPECT_EQ(cp437_from_utf8(utf8_of_cp437(stored)).bytes, stored) << byte;
  }
}

TEST(Cp437Text, JsonStringsEscapeQuotesAndControls) {
  EXPECT_EQ(json_string("say \"hi\" \\ \x82\r\n\x1B"), "\"say \\\"hi\\\" \\\\ \xC3\xA9\\u000d\\u000a\\u001b\"");
  EXPECT_EQ(json_string("\x7F\xDB\x01"), "\"\\u007f\xE2\x96\x88\\u0001\"");
}

}  // namespace
}  // namespace pack
