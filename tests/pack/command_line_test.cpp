// The option table and every command's parsing through it: argument lists
// and what each command makes of them, and the manual page against the table.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "pack/cli/command_line.h"
#include "pack/cli/option_table.h"
#include "pack/cli/options.h"
#include "pack/cli/usage_text.h"
#include "pack/kit/inputs.h"
#include "pack/platform/host_system.h"

namespace pack {
namespace {

// Joins words with commas, for the expected texts and for naming a failed case. The comma depends
// on the text so far being non-empty, so empty words at the front leave no trace.
std::string joined(const Arguments& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ",") + word;
  return text;
}

// Each command's options in a line of text: what a case expects. A mistake
// reads "error: " and the mistake.
template <typename Options, typename Parse, typename Describe>
std::string parsed(const Arguments& args, Parse parse, Describe describe) {
  // The options start out default-constructed, so whatever a case does not mention shows its
  // default in the description. `Options` appears in no parameter and must be named at the call;
  // the other two types are deduced. After a mistake the half-filled options are not described.
  Options options;
  const std::string mistake = parse(args, options);
  return mistake.empty() ? describe(options) : "error: " + mistake;
}

// `parsed` is compared as a whole string with what the function template parsed() returns, so it
// must match the describe lambda of its test to the last space.
struct Case {
  Arguments args;
  std::string parsed;
};

// Covers the parsing rules on the command with the most varied options: placement, short and long
// forms, "=" values, repetition, "--" and the wording of mistakes.
TEST(CommandLine, CreateOptions) {
  const auto describe = [](const CreateOptions& o) {
    // Flags and the comment file print only when set, so a case whose text lacks " quiet" or "
    // best" also proves that the flag stayed off. A new field has to be added here before a case
    // can check it.
    return "out=" + o.out + " inputs=" + joined(o.inputs) + " excludes=" + joined(o.input_rules.excludes) +
           " method=" + std::to_string(static_cast<int>(o.method)) + " jobs=" + std::to_string(o.jobs) +
           (o.quiet ? " quiet" : "") + (o.effort == codecs::Effort::BEST ? " best" : "") +
           (o.comment_file ? " comment=" + *o.comment_file : "");
  };
  // parse_create_options takes an argument between the words and the options; this wrapper passes
  // null there, which gives the two-argument shape that parsed() calls.
  const auto parse = [](const Arguments& args, CreateOptions& o) { return parse_create_options(args, nullptr, o); };
  // The expected texts show a method as the number of its enumerator. Asking the parser for "10"
  // and casting AUTO below keeps those numbers out of the cases, so reordering the enum does not
  // break them. ASSERT stops the test if "10" is not understood, since the cases would then
  // compare against a meaningless value.
  MethodRequest ten{};
  ASSERT_TRUE(parse_method_request("10", ten));
  const std::string auto_method = "method=" + std::to_string(static_cast<int>(MethodRequest::AUTO));
  // Two rules are easy to miss here. A separate value may begin with one dash, as "-x" does after
  // --comment-file, but "--" is not taken as a value. Short forms do not bundle: "-qj" is looked
  // up as one name and refused, although -q and -j both exist.
  const Case cases[] = {
      {{"OUT.EXE", "IN"}, "out=OUT.EXE inputs=IN excludes= " + auto_method + " jobs=0"},
      // options between positionals, short and long forms, "=" values
      {{"OUT.EXE", "-q", "A", "-j", "4", "B"}, "out=OUT.EXE inputs=A,B excludes= " + auto_method + " jobs=4 quiet"},
      {{"--quiet", "--jobs=2", "--best", "OUT.EXE", "IN"},
       "out=OUT.EXE inputs=IN excludes= " + auto_method + " jobs=2 quiet best"},
      {{"-j=3", "OUT.EXE", "IN"}, "out=OUT.EXE inputs=IN excludes= " + auto_method + " jobs=3"},
      // a repeatable option gathers its values; another keeps the last
      {{"--exclude", "*~", "--exclude=*.BAK", "OUT.EXE", "IN"},
       "out=OUT.EXE inputs=IN excludes=*~,*.BAK " + auto_method + " jobs=0"},
      {{"--method", "11", "--method=10", "OUT.EXE", "IN"},
       "out=OUT.EXE inputs=IN excludes= method=" + std::to_string(static_cast<int>(ten)) + " jobs=0"},
      // after "--" nothing is an option
      {{"OUT.EXE", "--", "-q", "--exclude"}, "out=OUT.EXE inputs=-q,--exclude excludes= " + auto_method + " jobs=0"},
      {{"--comment-file", "-x", "OUT.EXE", "IN"}, "out=OUT.EXE inputs=IN excludes= " + auto_method + " jobs=0 comment=-x"},
      {{"--bogus", "OUT.EXE", "IN"}, "error: unknown option --bogus for create"},
      {{"-n", "OUT.EXE", "IN"}, "error: unknown option -n for create (an option of extract)"},
      {{"-qj", "OUT.EXE", "IN"}, "error: unknown option -qj for create"},
      {{"OUT.EXE", "IN", "--exclude"}, "error: --exclude wants a value (--exclude PATTERN)"},
      {{"OUT.EXE", "IN", "--exclude", "--", "X"}, "error: --exclude wants a value (--exclude PATTERN)"},
      {{"--best=yes", "OUT.EXE", "IN"}, "error: --best takes no value"},
      {{"-q=1", "OUT.EXE", "IN"}, "error: -q takes no value"},
      {{"--method", "12", "OUT.EXE", "IN"}, "error: unknown method '12' (auto, stored, 10 or 11)"},
      {{"--entry-comment", "=X", "OUT.EXE", "IN"}, "error: --entry-comment wants NAME=FILE"},
      {{"--raw", "--stub", "S", "OUT.EXE", "IN"}, "error: --raw, --host and --stub exclude each other"},
      {{"OUT.EXE"}, "error: create wants OUT and at least one INPUT"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed<CreateOptions>(c.args, parse, describe), c.parsed) << joined(c.args);
}

// The style is a choice of one, so --json with --tsv is a mistake while --json given twice is not.
TEST(CommandLine, ListOptions) {
  const auto describe = [](const ListOptions& o) {
    // Any style other than JSON or TSV reads "table", which is also what a command line without a
    // style option gives.
    const char* style = o.style == ListStyle::JSON ? "json" : o.style == ListStyle::TSV ? "tsv" : "table";
    return std::string(style) + " archives=" + joined(o.archives);
  };
  // A lone "-" is a positional that stands for standard input. It may sit among other archives,
  // but a second one is refused, because the stream can be read once only.
  const Case cases[] = {
      {{"K.EXE"}, "table archives=K.EXE"},
      {{"--json", "A", "B"}, "json archives=A,B"},
      {{"A", "--tsv", "--wide", "-"}, "tsv archives=A,-"},
      {{"--json", "--json", "K"}, "json archives=K"},
      {{"--", "--json"}, "table archives=--json"},
      {{"--json", "--tsv", "K"}, "error: --json and --tsv exclude each other"},
      {{"--wide=1", "K"}, "error: --wide takes no value"},
      {{"-q", "K"}, "error: unknown option -q for list (an option of create, test, extract, convert)"},
      {{}, "error: list wants an ARCHIVE"},
      {{"--json"}, "error: list wants an ARCHIVE"},
      {{"-", "K", "-"}, "error: - (standard input) can be read once only"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed<ListOptions>(c.args, parse_list_options, describe), c.parsed) << joined(c.args);
}

TEST(CommandLine, TestOptions) {
  const auto describe = [](const TestOptions& o) {
    return std::string(o.quiet ? "quiet " : "") + (o.json ? "json " : "") + "archives=" + joined(o.archives) +
           (o.filter.includes.empty() ? "" : " include=" + joined(o.filter.includes)) +
           (o.filter.excludes.empty() ? "" : " exclude=" + joined(o.filter.excludes));
  };
  const Case cases[] = {
      {{"K"}, "archives=K"},
      {{"-q", "A", "B"}, "quiet archives=A,B"},
      {{"--json", "--quiet", "-"}, "quiet json archives=-"},
      {{"K", "--", "-q"}, "archives=K,-q"},
      {{"--include", "*.TXT", "K", "--exclude=A*", "--include=DATA/*"}, "archives=K include=*.TXT,DATA/* exclude=A*"},
      {{"K", "--include"}, "error: --include wants a value (--include PATTERN)"},
      {{"--tsv", "K"}, "error: unknown option --tsv for test (an option of list)"},
      {{"-q"}, "error: test wants an ARCHIVE"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed<TestOptions>(c.args, parse_test_options, describe), c.parsed) << joined(c.args);
}

// The positionals change their meaning with --each: without it the first is the archive and the
// rest are names to extract; with it all of them are archives and the names stay empty.
TEST(CommandLine, ExtractOptions) {
  const auto describe = [](const ExtractOptions& o) {
    // The overwrite setting has three states, and "ask" stands for neither option given. That is
    // why --overwrite and -n together are a mistake in either order instead of the last one
    // winning.
    const char* overwrite = o.overwrite == Overwrite::ALWAYS ? "overwrite" : o.overwrite == Overwrite::NEVER ? "keep" : "ask";
    return "folder=" + path_text(o.folder) + " " + overwrite + (o.each ? " each" : "") + (o.to_output ? " pipe" : "") +
           (o.keep_damaged ? " keep-damaged" : "") + (o.quiet ? " quiet" : "") + " archives=" + joined(o.archives) +
           " names=" + joined(o.names);
  };
  // -d, on the other hand, keeps its last value, whichever form was used: "--folder=out -d last"
  // gives "last". A backslash in a name such as "DATA\\*.*" comes through unchanged.
  const Case cases[] = {
      {{"K"}, "folder=. ask archives=K names="},
      {{"K", "-d", "out", "A.TXT", "DATA\\*.*"}, "folder=out ask archives=K names=A.TXT,DATA\\*.*"},
      {{"-d=out", "K"}, "folder=out ask archives=K names="},
      {{"--folder", "out", "K"}, "folder=out ask archives=K names="},
      {{"--folder=out", "-d", "last", "K"}, "folder=last ask archives=K names="},
      {{"--overwrite", "K"}, "folder=. overwrite archives=K names="},
      {{"-n", "--no-overwrite", "K"}, "folder=. keep archives=K names="},
      {{"-p", "-", "README.TXT"}, "folder=. ask pipe archives=- names=README.TXT"},
      {{"--to-stdout", "K"}, "folder=. ask pipe archives=K names="},
      {{"-q", "--keep-damaged", "K"}, "folder=. ask keep-damaged quiet archives=K names="},
      {{"--each", "A", "B", "-d", "out"}, "folder=out ask each archives=A,B names="},
      {{"K", "--", "-n"}, "folder=. ask archives=K names=-n"},
      {{"--overwrite", "-n", "K"}, "error: --overwrite and -n (--no-overwrite) exclude each other"},
      {{"-n", "--overwrite", "K"}, "error: --overwrite and -n (--no-overwrite) exclude each other"},
      {{"-o", "K"}, "error: unknown option -o for extract (an option of join)"},
      {{"--each", "-p", "A", "B"}, "folder=. ask each pipe archives=A,B names="},
      {{"--each", "A", "-"}, "error: --each names each folder after its ARCHIVE, and - has no name"},
      {{"--each"}, "error: extract wants an ARCHIVE"},
      {{}, "error: extract wants an ARCHIVE"},
      {{"K", "-d"}, "error: -d wants a value (-d DIR)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsed<ExtractOptions>(c.args, parse_extract_options, describe), c.parsed) << joined(c.args);
  }
}

TEST(CommandLine, ConvertOptions) {
  const auto describe = [](const ConvertOptions& o) {
    return std::string(o.quiet ? "quiet " : "") + joined(o.archives) + " -> " +
           (o.each ? path_text(o.folder) + "/*" : o.out) + std::string(zip_tar_suffix(o.format));
  };
  // The format comes from OUT's suffix or from --format. Where both speak they must agree; where
  // OUT has no suffix to read, as with "-" or --each, --format is required. The folder option is
  // refused without --each, since OUT already names the file.
  const Case cases[] = {
      {{"K.EXE", "K.ZIP"}, "K.EXE -> K.ZIP.zip"},
      {{"-q", "K.EXE", "k.tgz"}, "quiet K.EXE -> k.tgz.tar.gz"},
      {{"--", "-K.EXE", "k.zip"}, "-K.EXE -> k.zip.zip"},
      {{"K.EXE", "k.7z", "--format", "7z"}, "K.EXE -> k.7z.7z"},
      {{"K.EXE", "-", "--format=tar.zst"}, "K.EXE -> -.tar.zst"},
      {{"--each", "-d", "out", "--format", "tar.bz2", "A", "B"}, "A,B -> out/*.tar.bz2"},
      {{"--each", "--format", "zip", "A"}, "A -> ./*.zip"},
      {{"K.EXE"}, "error: convert wants an ARCHIVE and an OUT (or --each and ARCHIVEs)"},
      {{"K.EXE", "K.ZIP", "X"}, "error: convert wants an ARCHIVE and an OUT (or --each and ARCHIVEs)"},
      {{"K.EXE", "K.RAR"}, "error: K.RAR: OUT must end in .zip, .tar, .tar.gz, .tgz, .tar.xz, .tar.bz2, .tar.zst or .7z"},
      {{"K.EXE", "-"}, "error: convert to standard output (-) wants --format FMT"},
      {{"K.EXE", "K.ZIP", "--format", "tar"}, "error: K.ZIP: OUT's suffix names another format than --format"},
      {{"K.EXE", "K.ZIP", "--format", "rar"},
       "error: --format wants zip, tar, tar.gz (tgz), tar.xz, tar.bz2, tar.zst or 7z, not 'rar'"},
      {{"--each", "A", "B"}, "error: convert --each wants --format FMT, the format of every conversion"},
      {{"--each", "--format", "zip", "A", "-"}, "error: --each names each conversion after its ARCHIVE, and - has no name"},
      {{"-d", "out", "K.EXE", "K.ZIP"}, "error: -d names the folder of --each; without it OUT names the file"},
      {{"--tsv", "K.EXE", "K.ZIP"}, "error: unknown option --tsv for convert (an option of list)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsed<ConvertOptions>(c.args, parse_convert_options, describe), c.parsed) << joined(c.args);
  }
}

TEST(CommandLine, JoinOptions) {
  // The two positionals are taken in order, stub then archive, while OUT comes from -o or --output
  // and may stand before, between or after them.
  const auto describe = [](const JoinOptions& o) { return o.stub + " + " + o.archive + " -> " + o.out; };
  // A missing positional and a missing -o give the same mistake, the synopsis; only an -o at the
  // very end, without its value, is reported by itself.
  const Case cases[] = {
      {{"S.EXE", "A.ARC", "-o", "OUT.EXE"}, "S.EXE + A.ARC -> OUT.EXE"},
      {{"--output=OUT.EXE", "S.EXE", "A.ARC"}, "S.EXE + A.ARC -> OUT.EXE"},
      {{"-o", "OUT.EXE", "--", "-S", "-A"}, "-S + -A -> OUT.EXE"},
      {{"S.EXE", "A.ARC"}, "error: join wants STUB ARCHIVE -o OUT"},
      {{"S.EXE", "-o", "OUT.EXE"}, "error: join wants STUB ARCHIVE -o OUT"},
      {{"S.EXE", "A.ARC", "-o"}, "error: -o wants a value (-o OUT)"},
      {{"S.EXE", "A.ARC", "-q", "-o", "OUT.EXE"}, "error: unknown option -q for join (an option of create, test, extract, convert)"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed<JoinOptions>(c.args, parse_join_options, describe), c.parsed) << joined(c.args);
}

// Help is found even after an unknown option, but not where the word is used up as an option's
// value or stands after "--". For "--comment-file --help OUT IN" the second word is the file's
// name, so no help is asked for.
TEST(CommandLine, HelpWinsOverMistakesButNotOverAValue) {
  const struct {
    Command command;
    Arguments args;
    bool help;
  } cases[] = {
      {Command::LIST, {"--help"}, true},
      {Command::JOIN, {"-h"}, true},
      {Command::EXTRACT, {"--bogus", "-h"}, true},
      {Command::CREATE, {"--exclude"}, false},
      {Command::CREATE, {"--comment-file", "--help", "OUT", "IN"}, false},  // a file of that name
      {Command::TEST, {"--", "--help"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_command_line(c.command, c.args).help, c.help) << joined(c.args);
}

// One option, one meaning: the rows of an option agree on its names and
// value, no command takes it twice, and no two options share a name or a
// short form.
TEST(OptionTable, EachNameAndShortFormHasOneMeaning) {
  std::map<std::string, Option> by_name;
  std::map<char, Option> by_short_form;
  // The first row seen of an option is the model for its later rows. The pointers lead into the
  // table being walked and are used only inside the loop.
  std::map<Option, const OptionRow*> first_row;
  std::map<Option, CommandSet> commands;
  for (const OptionRow& row : option_table()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(row.name.starts_with("--"));
    EXPECT_NE(row.commands, 0);
    EXPECT_FALSE(row.help.empty());
    // emplace leaves an existing entry alone and returns it. The comparison thus passes for a new
    // name and for a repeated name of the same option, and fails when another option already holds
    // the name.
    EXPECT_EQ(by_name.emplace(row.name, row.option).first->second, row.option);
    // Zero marks an option without a short form; such rows must skip the map, or they would all
    // collide on that one key.
    if (row.short_form != 0) {
      EXPECT_EQ(by_short_form.emplace(row.short_form, row.option).first->second, row.option);
    }
    const OptionRow& first = *first_row.emplace(row.option, &row).first->second;
    EXPECT_EQ(first.name, row.name);
    EXPECT_EQ(first.short_form, row.short_form);
    EXPECT_EQ(first.value, row.value);
    EXPECT_EQ(first.repeatable, row.repeatable);
    // The command sets are bit masks. `commands` gathers the bits of the rows seen so far, so a
    // non-zero AND means that a command would meet the option in two rows. The check must come
    // before the bits are merged below, or it would always fail.
    EXPECT_EQ(commands[row.option] & row.commands, 0) << "a command with two rows of the option";
    commands[row.option] |= row.commands;
  }
}

// The options a command's synopsis shows ("test [-q] [--json] ARCHIVE...")
// are options of that command.
TEST(OptionTable, EachSynopsisShowsOptionsOfItsCommand) {
  for (const Command command : COMMANDS) {
    const std::string usage = command_usage(command);
    // Only the first line of the usage text is the synopsis; the help that follows is left out.
    std::istringstream synopsis(usage.substr(0, usage.find('\n')));
    std::string word;
    while (synopsis >> word) {
      // Brackets and parentheses around a word are stripped, so "[-q]" becomes "-q". A word made
      // of nothing else ends up empty and is skipped by the length test below.
      word.erase(0, word.find_first_not_of("[("));
      word.erase(word.find_last_not_of("])") + 1);
      // A lone "-" is shorter than two characters and is passed over as well: it means standard
      // input, not an option.
      if (word.size() < 2 || word[0] != '-') continue;
      // The option is parsed by itself, without its value or the command's positionals. Other
      // mistakes are therefore expected, and only "unknown option" counts as a failure.
      const CommandLine line = parse_command_line(command, {word});
      EXPECT_FALSE(line.mistake.starts_with("unknown option")) << command_name(command) << ": " << word;
    }
  }
}

// A manual-page macro line (".BR \-j ", " \-\-jobs " \fIN\fR"") as it
// reads: its arguments joined, escapes and font changes resolved.
std::string manual_text(const std::string& line) {
  // Works in two passes: the first drops the macro's name and glues its arguments together, the
  // second resolves the escapes. For the line above the first gives "\-j, \-\-jobs \fIN\fR" and
  // the second "-j, --jobs N".
  std::string joined_args;
  size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    // Blanks between arguments only separate them and are dropped; blanks inside quotes are kept,
    // and they are what spaces the result.
    if (line[at] == ' ') {
      ++at;
    } else if (line[at] == '"') {
      const size_t end = line.find('"', at + 1);
      joined_args += line.substr(at + 1, end - at - 1);
      // Without a closing quote the argument runs to the end of the line, and npos is carried over
      // as it is, since adding 1 would wrap to 0 and start the scan again.
      at = end == std::string::npos ? end : end + 1;
    } else {
      const size_t end = line.find(' ', at);
      // For the last argument `end` is npos; the count is then larger than the rest of the line,
      // and substr cuts it to what is there.
      joined_args += line.substr(at, end - at);
      at = end;
    }
  }
  std::string text;
  for (size_t i = 0; i < joined_args.size(); ++i) {
    // A backslash at the very end has nothing to escape and is copied, which also keeps the
    // look-ahead below within the string.
    if (joined_args[i] != '\\' || i + 1 == joined_args.size()) {
      text += joined_args[i];
    } else if (joined_args[i + 1] == '-') {
      text += '-';
      ++i;
    } else if (joined_args[i + 1] == 'f') {
      // Together with the loop's own step this passes three characters: in "\fIN" the next one
      // read is the N.
      i += 2;  // \fI, \fR, \fB
    } else {
      text += joined_args[i];
    }
  }
  return text;
}

// The options the manual page tells, by the section that tells them: each
// command's (".SS create ...") and the program's (".SH OPTIONS").
std::map<std::string, std::set<std::string>> manual_options() {
  // Walks the page line by line with one piece of state, tag_next, and the section last seen. A
  // page that cannot be opened fails here and then yields an empty map.
  std::ifstream file(MELDOR_MANUAL_PAGE);
  EXPECT_TRUE(file) << MELDOR_MANUAL_PAGE;
  std::map<std::string, std::set<std::string>> options;
  std::string section;
  std::string line;
  bool tag_next = false;
  while (std::getline(file, line)) {
    if (line.starts_with(".SS ") || line.starts_with(".SH ")) {
      std::istringstream words(line.substr(4));
      // Only the first word names the section, so a heading such as ".SS create OUT" files its
      // options under "create". If the whole heading is quoted, the opening quote sticks to that
      // word and is removed.
      words >> section;
      if (section.starts_with('"')) section.erase(0, 1);
      // A heading cancels a pending .TP, so its own text or a later line is not mistaken for a
      // tag.
      tag_next = false;
    } else if (line == ".TP") {
      // The tag is the line after .TP, not the .TP line itself.
      tag_next = true;
    } else if (tag_next) {
      tag_next = false;
      // Tagged paragraphs about other things, such as files or exit codes, do not start with a
      // dash once resolved and are left out.
      if (const std::string tag = manual_text(line); tag.starts_with('-')) options[section].insert(tag);
    }
  }
  return options;
}

TEST(OptionTable, TheManualPageTellsTheOptionsOfEachCommandAndNoOthers) {
  // Both maps go from section to option labels. The table's side is built in the manual's shape,
  // and the labels are compared as text, so the page must write short form, long form and value
  // just as option_label does.
  const std::map<std::string, std::set<std::string>> manual = manual_options();
  std::map<std::string, std::set<std::string>> table;
  table["OPTIONS"].insert("--version");  // the program's own, not a command's
  for (const OptionRow& row : option_table()) {
    // Options that every command takes are told once, under OPTIONS, and must not be repeated in
    // the commands' sections.
    if (row.commands == EVERY_COMMAND) {
      table["OPTIONS"].insert(option_label(row));
      continue;
    }
    for (const Command command : COMMANDS) {
      // A section is created only when an option goes into it, on both sides, so a command without
      // options of its own is missing from both maps and does not make them differ.
      if (row.commands & command_bit(command)) table[std::string(command_name(command))].insert(option_label(row));
    }
  }
  // Whole-map equality works both ways: an option missing from the page fails, and so does one
  // that the page tells but the table lacks.
  EXPECT_EQ(manual, table);
}

// --keep-junk's entry names every name of the usual junk, as the manual
// page writes it.
TEST(OptionTable, TheManualPageNamesTheUsualJunk) {
  std::ifstream file(MELDOR_MANUAL_PAGE);
  std::stringstream whole;
  whole << file.rdbuf();
  const std::string page = whole.str();
  for (const std::string_view name : usual_junk()) {
    std::string written;
    // The page writes a dash as "\-", so the name is put into that form before the search.
    for (const char c : name) written += c == '-' ? std::string("\\-") : std::string(1, c);
    // The name must stand between blanks or at a line's end, so that it is not found inside a
    // longer word. A name at the start of a line, or with a comma straight after it, does not
    // count.
    const bool named = page.find(" " + written + " ") != std::string::npos ||
                       page.find(" " + written + "\n") != std::string::npos;
    EXPECT_TRUE(named) << name;
  }
}

}  // namespace
}  // namespace pack
