// The README's examples for authors, run as written: every bank it shows (marked
// "<!-- example bank: NAME -->") saved under its name, then every block of commands it marks
// ("<!-- example commands -->"), in order, in one folder, with the built program as
// `vellicor`.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/commands_run.h"
#include "testing/session.h"
#include "testing/worked_example.h"

namespace vellicor::testing {
namespace {

struct Examples {
  std::vector<std::pair<std::string, std::string>> banks;  // name, content
  std::vector<std::string> commands;                       // one block each
};

Examples ReadmeExamples() {
  std::ifstream readme(std::string(VELLICOR_SOURCE_DIR) + "/README.md");
  Examples examples;
  std::string line, *block = nullptr;
  bool inside = false;
  const std::string kBank = "<!-- example bank: ", kCommands = "<!-- example commands -->";
  while (std::getline(readme, line)) {
    if (inside) {
      if (line.starts_with("```")) {
        inside = false;
        block = nullptr;
      } else {
        *block += line + "\n";
      }
    } else if (line.starts_with(kBank) && line.ends_with(" -->")) {
      examples.banks.emplace_back(line.substr(kBank.size(), line.size() - kBank.size() - 4), "");
      block = &examples.banks.back().second;
    } else if (line == kCommands) {
      examples.commands.emplace_back();
      block = &examples.commands.back();
    } else if (block && line.starts_with("```")) {
      inside = true;
    }
  }
  return examples;
}

TEST(ImportTest, TheReadmesExamplesForAuthorsRunAsWritten) {
  const Examples examples = ReadmeExamples();
  ASSERT_GE(examples.banks.size(), 2u);
  ASSERT_GE(examples.commands.size(), 2u);
  TempDir dir;
  std::filesystem::copy_file(ArchiverPath(), dir.PathOf("quorbelt.dat"));
  for (const auto& [name, content] : examples.banks) dir.Write(name, content);
  for (const std::string& commands : examples.commands) {
    SCOPED_TRACE(commands);
    const ProgramResult result =
        VellicorInShell(dir, "set -e\nvellicor() { \"$0\" \"$@\"; }\n" + commands);
    EXPECT_EQ(result.status, 0) << result.err;
  }
  // The CSV bank is the format's worked example, and the text form's the same questions
  // without the comment; the other template's bank, saved as Excel's plain CSV and read with
  // the --encoding given, gives the same file as in UTF-8.
  EXPECT_EQ(dir.Read("EXCEL.TTF"), dir.Read("DISHES.TTF"));
  EXPECT_EQ(dir.Read("WORLD.TTF"),
            FileText({"t>World capitals", "b>Quiz club", "q>Which city is the capital",
                      "of Australia?", "1>Sydney", "2>Canberra", "3>Melbourne", "a>2", "c>",
                      "q>How many legs has a spider?", "1>six", "2>eight", "a>2", "c>"}));
  EXPECT_EQ(
      dir.Read("DISHES.TTF"),
      FileText({"t>Dishes", "b>Quiz club", "q>Which dish is from Z\x81rich?", "1>Paella",
                "2>R\x94sti", "3>Cr\x88pe", "a>2", "c>Served with Z\x81rcher Geschnetzeltes."}));
  // What the CSV bank gave, exported with its mark and read back.
  EXPECT_TRUE(dir.Read("world.csv").starts_with("\xEF\xBB\xBFquestion,"));
  ASSERT_EQ(Vellicor(dir, {"import", "world.csv", "--title", "World capitals", "--author",
                           "Quiz club", "back"})
                .status,
            0);
  EXPECT_EQ(dir.Read("BACK.TTF"), kWorkedExampleFile);
}

}  // namespace
}  // namespace vellicor::testing
