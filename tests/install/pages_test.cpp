// what the install adds around the programs: the manual pages render and name every command
// and option the programs' --help names, the bash completion loads and completes from the
// installed program, the desktop entry is valid and starts the digitiser in a terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "tests/install/installed_tree.h"
#include "tests/support/temp_dir.h"

namespace {
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// the page as man shows it, in plain text, each run of blanks and line ends made one blank
// (lines wide enough that no word is broken)
std::string renderedPage(const std::string& page, std::string& errors) {
  const ProgramResult r = runProgram({"/usr/bin/env", "LC_ALL=C", "MANWIDTH=400", "MANPAGER=cat",
                                      "PAGER=cat", "/usr/bin/man", "--warnings", "-l", page});
  errors = r.err + (r.status == 0 ? "" : "exit status " + std::to_string(r.status));
  return std::regex_replace(r.out, std::regex(R"(\s+)"), " ");
}

// every --option and -o named at the start of a help line or in a usage line
std::set<std::string> optionsIn(const std::string& help) {
  std::set<std::string> options;
  const std::regex option(R"((^|[\s\[,|])(--?[a-z][a-z-]*))");
  for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
       it != std::sregex_iterator(); ++it)
    options.insert((*it)[2]);
  return options;
}

// the commands listed under "Subcommands:"
std::vector<std::string> commandsIn(const std::string& help) {
  std::vector<std::string> commands;
  const std::size_t start = help.find("Subcommands:\n");
  if (start == std::string::npos) return commands;
  const std::regex line(R"(^  ([a-z][a-z-]*) )");
  std::istringstream lines(help.substr(start));
  std::string l;
  std::getline(lines, l);
  while (std::getline(lines, l) && !l.empty()) {
    std::smatch m;
    if (std::regex_search(l, m, line)) commands.push_back(m[1]);
  }
  return commands;
}

class InstalledPages : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tree_.ok()) << tree_.result().err; }
  std::string page(const std::string& name) {
    return tree_.path("share/man/man1/" + name + ".1.gz");
  }
  std::string program(const std::string& name) { return tree_.path("bin/" + name); }
  InstalledTree tree_;
};
}  // namespace

TEST_F(InstalledPages, EachPageRendersAndNamesWhatTheHelpNames) {
  for (const std::string name : {"stelvane-digitizer", "virtual-arm", "stelvane"}) {
    std::string errors;
    const std::string text = renderedPage(page(name), errors);
    EXPECT_EQ(errors, "") << name;
    EXPECT_TRUE(contains(text, " NAME " + name + " - ")) << text;
    std::vector<std::vector<std::string>> helps{{program(name), "--help"}};
    if (name == "stelvane") {
      const ProgramResult top = runProgram(helps[0]);
      const std::vector<std::string> commands = commandsIn(top.out);
      EXPECT_GE(commands.size(), 6u) << top.out;
      for (const std::string& c : commands) {
        // a command of subcommands has a section for each ("study init [")
        EXPECT_TRUE(std::regex_search(text, std::regex(" " + c + "( [a-z-]+)? \\[")))
            << "the page has no section for the command " << c;
        helps.push_back({program(name), c, "--help"});
      }
    }
    for (const auto& argv : helps) {
      const ProgramResult help = runProgram(argv);
      ASSERT_EQ(help.status, 0) << argv[1] << ": " << help.err;
      for (const std::string& option : optionsIn(help.out))
        EXPECT_TRUE(text.find(option) != std::string::npos)
            << "the page of " << name << " does not name " << option << " (from "
            << argv.at(argv.size() - 2) << " --help)";
    }
  }
}

TEST_F(InstalledPages, TheCompletionLoadsAndCompletesFromTheProgramsHelp) {
  // each case: the words typed so far, the last being completed, and what bash must offer
  // among what it offers (commands and options the program gains later come on their own)
  const struct {
    std::string words;
    std::string offered;
  } cases[] = {
      {"stelvane ''", "info convert measure check report arm calibrate"},
      {"stelvane con", "convert"},
      {"stelvane --v", "--version"},
      {"stelvane convert --", "--help --format --space"},
      {"stelvane convert m.raw --space ''", "arm stored"},
      {"stelvane convert --format t", "tck trk"},
      {"stelvane check --st", "--stray-factor"},
      {"stelvane report m.raw --", "--csv --density --head-mass --mass --output"},
      {"stelvane measure m.raw --csv ca", "calf.raw"},
  };
  TempDir dir;
  writeFile(dir.file("calf.raw"), "");
  for (const auto& c : cases) {
    // words[0] is the installed program's path, as when it is typed as such
    const std::string script =
        "source \"$1\" || exit 3; complete -p stelvane >/dev/null || exit 4; cd \"$2\"; "
        "COMP_WORDS=(" +
        c.words +
        "); COMP_WORDS[0]=\"$3\"; "
        "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _stelvane; "
        "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
    const ProgramResult r = runProgram({"/bin/bash", "--norc", "-c", script, "bash",
                                        tree_.path("share/bash-completion/completions/stelvane"),
                                        dir.path(), program("stelvane")});
    ASSERT_EQ(r.status, 0) << c.words << ": " << r.err;
    std::istringstream want(c.offered);
    std::set<std::string> expected{std::istream_iterator<std::string>(want), {}};
    std::istringstream got(r.out);
    std::set<std::string> offered{std::istream_iterator<std::string>(got), {}};
    EXPECT_TRUE(std::includes(offered.begin(), offered.end(), expected.begin(), expected.end()))
        << c.words << " -> " << r.out;
    // and nothing but words that go on from what was typed
    std::string typed = c.words.substr(c.words.find_last_of(' ') + 1);
    if (typed == "''") typed.clear();
    for (const std::string& word : offered)
      EXPECT_EQ(word.rfind(typed, 0), 0u) << c.words << " -> " << word;
  }
}

TEST_F(InstalledPages, TheDesktopEntryStartsTheDigitiserInATerminal) {
  const std::string entry = tree_.path("share/applications/stelvane-digitizer.desktop");
  const ProgramResult valid = runProgram({"/usr/bin/desktop-file-validate", entry});
  EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
  EXPECT_EQ(valid.out + valid.err, "");
  const std::string text = readFile(entry);
  EXPECT_TRUE(contains(text, "\nExec=stelvane-digitizer\n")) << text;
  EXPECT_TRUE(contains(text, "\nTerminal=true\n")) << text;
  EXPECT_TRUE(contains(text, "\nIcon=stelvane-digitizer\n")) << text;
  EXPECT_TRUE(fileExists(program("stelvane-digitizer")));
  const std::string icon =
      readFile(tree_.path("share/icons/hicolor/scalable/apps/stelvane-digitizer.svg"));
  EXPECT_TRUE(contains(icon, "<svg")) << "the icon is no SVG picture";
}
