#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/cli/json_documents.h"
#include "pack/kit/code_pages.h"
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
  const std::string missing = " is not in code page 437, which a DOS screen shows, and has no usual stand-in";
  const std::string not_utf8 =
      ": not UTF-8 (give --comment-encoding for a file in a code page: cp1252 for one from Windows, cp437 for one "
      "already in DOS's)";
  const Refusal cases[] = {
      {"one\ntwo \xE2\x82\xB9", {"line 2, column 5: the character \xE2\x82\xB9 (U+20B9)" + missing}},
      // a Cyrillic letter, then a game controller two lines on: both at once, an em dash between them replaced
      {"A \xD0\x96 \xE2\x80\x94\n\n(\xF0\x9F\x8E\xAE) \xC3\xA9",
       {"line 1, column 3: the character \xD0\x96 (U+0416)" + missing,
        "line 3, column 2: the character \xF0\x9F\x8E\xAE (U+1F3AE)" + missing}},
      {"\xC3\xA9\xC3\xA9\n\n\xE4\xB8\xAD", {"line 3, column 1: the character \xE4\xB8\xAD (U+4E2D)" + missing}},
      {"ab\xFF\xFF \xE4\xB8\xAD", {"line 1, column 3" + not_utf8}},  // nothing after a bad byte
      {"\xE4\xB8\xAD\xC0\xAF",  // a missing character, then an over-long '/'
       {"line 1, column 1: the character \xE4\xB8\xAD (U+4E2D)" + missing, "line 1, column 2" + not_utf8}},
      {"x\xED\xA0\x80", {"line 1, column 2" + not_utf8}},  // a UTF-16 surrogate
      {"cut \xC3", {"line 1, column 5" + not_utf8}},
  };
  for (const Refusal& c : cases) {
    const Cp437Text converted = cp437_from_utf8(c.utf8);
    EXPECT_EQ(converted.errors, c.errors) << c.utf8;
  }
}

struct Replacement {
  const char* utf8;
  const char* cp437;
  std::vector<std::string> replaced;
};

TEST(Cp437Text, CharactersCodePage437LacksTakeTheirUsualStandInsEachNotedOnce) {
  const Replacement cases[] = {
      {"A \xE2\x80\x94 B \xE2\x80\x93 C \xE2\x80\x94", "A - B - C -",
       {"\xE2\x80\x94 by -", "\xE2\x80\x93 by -"}},
      {"\xC2\xA9 1995 \xE2\x80\x9CMeldor\xE2\x80\x9D\xE2\x84\xA2\xC2\xAE",
       "(c) 1995 \"Meldor\"(TM)(R)",
       {"\xC2\xA9 by (c)", "\xE2\x80\x9C by \"", "\xE2\x80\x9D by \"", "\xE2\x84\xA2 by (TM)", "\xC2\xAE by (R)"}},
      {"it\xE2\x80\x99s\xE2\x80\xA6 \xE2\x82\xAC" "5", "it's... EUR5",
       {"\xE2\x80\x99 by '", "\xE2\x80\xA6 by ...", "\xE2\x82\xAC by EUR"}},
      // accented capitals and Latin-2 letters lose their marks; the ones DOS has stay
      {"\xC3\x80 propos, \xC3\xA9t\xC3\xA9, \xC5\xA0koda, \xC5\x81\xC3\xB3" "d\xC5\xBA", "A propos, \x82t\x82, Skoda, L\xA2" "dz",
       {"\xC3\x80 by A", "\xC5\xA0 by S", "\xC5\x81 by L", "\xC5\xBA by z"}},
      {"\xE2\x80\xA2 item", "\xF9 item", {"\xE2\x80\xA2 by \xE2\x88\x99"}},  // a bullet becomes the small one DOS has
  };
  for (const Replacement& c : cases) {
    const Cp437Text converted = cp437_from_utf8(c.utf8);
    EXPECT_TRUE(converted.errors.empty()) << c.utf8;
    EXPECT_EQ(converted.bytes, c.cp437) << c.utf8;
    EXPECT_EQ(converted.replaced, c.replaced) << c.utf8;
  }
}

TEST(Cp437Text, StandInsAreInOrderAndOnlyForCharactersCodePage437Lacks) {
  uint32_t previous = 0;
  for (const StandIn& entry : stand_ins()) {
    EXPECT_GT(entry.code_point, previous);
    previous = entry.code_point;
    EXPECT_FALSE(entry.cp437.empty()) << entry.code_point;
    for (const char c : entry.cp437) EXPECT_GE(static_cast<uint8_t>(c), 0x20) << entry.code_point;
    const Cp437Text direct = cp437_from_text(utf8_of_cp437(entry.cp437), nullptr);
    EXPECT_EQ(direct.bytes, entry.cp437) << entry.code_point;  // the stand-in stands for itself
    EXPECT_TRUE(direct.replaced.empty()) << entry.code_point;
  }
}

struct Decoding {
  std::string bytes;
  const char* code_page;  // null: UTF-8 unless a byte-order mark says otherwise
  const char* cp437;
  std::vector<std::string> errors;
};

const CodePage* code_page_named(const char* name) {
  for (const CodePage& page : code_pages()) {
    if (name != nullptr && page.name == name) return &page;
  }
  return nullptr;
}

TEST(Cp437Text, ByteOrderMarksAndCodePagesDecideHowBytesAreRead) {
  using namespace std::string_literals;
  const Decoding cases[] = {
      {"\xFF\xFE" "C\0a\0f\0\xE9\0\n\0\x14\x20"s, nullptr, "Caf\x82\n-", {}},  // UTF-16, little-endian
      {"\xFE\xFF" "\0C\0a\0f\0\xE9"s, nullptr, "Caf\x82", {}},                        // and big-endian
      {"\xFF\xFE" "\x3C\xD8\xAE\xDF!\0"s, nullptr, "!", {"line 1, column 1: the character \xF0\x9F\x8E\xAE (U+1F3AE) "
                                                        "is not in code page 437, which a DOS screen shows, and has "
                                                        "no usual stand-in"}},  // a surrogate pair is one character
      {"\xFF\xFE" "a\0\x3D\xD8" "b\0"s, nullptr, "a", {"line 1, column 2: not UTF-16 (a character cut short or half of a pair)"}},
      {"\xFF\xFE" "a\0b"s, nullptr, "a", {"line 1, column 2: not UTF-16 (a character cut short or half of a pair)"}},
      {"\x93" "Caf\xE9\x94 \x96 \x80", "cp1252", "\"Caf\x82\" - EUR", {}},
      {"\x81 \x8D", "cp1252", " ", {"line 1, column 1: the byte 0x81 is no character in cp1252",
                                     "line 1, column 3: the byte 0x8D is no character in cp1252"}},
      {"\xA4 \xBD", "iso-8859-15", "EUR oe", {}},
      {"\xA4 \xBD", "iso-8859-1", " \xAB", {"line 1, column 1: the character \xC2\xA4 (U+00A4) is not in code page 437, "
                                        "which a DOS screen shows, and has no usual stand-in"}},
      {"\xA9koda \xE8" "as", "iso-8859-2", "Skoda cas", {}},
      {"\x8Akoda \xE8" "as", "cp1250", "Skoda cas", {}},
      {"\x82t\xE9 \xB8", "cp850", "\x82tU (c)", {}},
      {"\xEF\xBB\xBF" "Caf\xC3\xA9", "cp1252", "Caf\x82", {}},  // a UTF-8 mark wins over the code page
  };
  for (const Decoding& c : cases) {
    const Cp437Text converted = cp437_from_text(c.bytes, code_page_named(c.code_page));
    EXPECT_EQ(converted.errors, c.errors) << c.bytes;
    EXPECT_EQ(converted.bytes, c.cp437) << c.bytes;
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
