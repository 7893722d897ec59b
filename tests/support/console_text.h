// What the extractor shows for an entry, as the tests expect it on the console.
#pragma once

#include <string>

namespace test_support {

// The empty bar: a blank, ten empty cells and the cursor back at the first.
inline const std::string BAR_START = std::string(1, ' ') + std::string(10, '\xB0') + std::string(10, '\x08');

// The bar of an entry that fills all ten cells in one step, then the verdict.
inline std::string whole_bar(const std::string& verdict = "Finished. \r\n") {
  return BAR_START + std::string(10, '\xDB') + std::string(10, '\x08') + verdict;
}

// An entry expanded whole and sound.
inline std::string expanding(const std::string& path) { return "Expanding " + path + whole_bar(); }

// An entry tested (/T) whole and sound: "OK" and blanks over the bar's cells.
inline const std::string TESTED_OK = "OK        \r\n";
inline std::string tested(const std::string& path) { return "Testing " + path + whole_bar(TESTED_OK); }

}  // namespace test_support
