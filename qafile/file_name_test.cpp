/*
 * Runs tables of names through the naming functions and compares the results with spelled-out
 * strings or faults. The first tests cover adding and cutting endings, where short names matter
 * because the cut counts characters without looking at them. The later ones cover the rules for a
 * name, down to device names and UTF-8. SCOPED_TRACE puts the name at hand into a failure's
 * message.
 */
#include "qafile/file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "console/ascii_case.h"
#include "console/files.h"

namespace vellicor {
namespace {

TEST(FileNameTest, TypedNameGetsTheQuestionFileExtension) {
  EXPECT_EQ(QaFileName("QUIZ"), "QUIZ.TTF");
  EXPECT_EQ(QaFileName("A1"), "A1.TTF");
}

TEST(FileNameTest, TheSearchFindsQuestionFilesInAnyCaseAndNothingElse) {
  struct Case {
    std::string name;
    bool found;
  };
  // The star also stands for no characters at all, so a bare ".ttf" is found, while "QUIZTTF"
  // fails for want of the dot.
  const Case kCases[] = {
      {"QUIZ.TTF", true},  {"quiz.ttf", true},   {"Quiz.Ttf", true}, {".ttf", true},
      {"QUIZ.TRV", false}, {"QUIZ.TTFX", false}, {"QUIZTTF", false}, {"QUIZ.TT", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WildcardMatch(QaFilePattern(), c.name), c.found);
  }
}

TEST(FileNameTest, ListedNameDropsTheExtension) {
  struct Case {
    std::string file_name, listed;
  };
  // Four characters go, whatever they are, and a shorter name loses all it has: "TTF" has only
  // three, so nothing is left.
  const Case kCases[] = {
      {"QUIZ.TTF", "QUIZ"}, {"quiz.ttf", "quiz"}, {"A.TTF", "A"},
      {".TTF", ""},         {"TTF", ""},          {"", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file_name);
    EXPECT_EQ(ListedName(c.file_name), c.listed);
  }
}

TEST(FileNameTest, GameFileReplacesTheLastThreeCharacters) {
  struct Case {
    std::string qa_file_name, game;
  };
  // No dot is added: "QUIZ.TTF" is cut to "QUIZ." and keeps its own, while "AB" is cut to nothing
  // and ends as "TRV".
  const Case kCases[] = {
      {"QUIZ.TTF", "QUIZ.TRV"},
      {"quiz.ttf", "quiz.TRV"},
      {"A.TTF", "A.TRV"},
      {"TTF", "TRV"},
      {"AB", "TRV"},
      {"", "TRV"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.qa_file_name);
    EXPECT_EQ(GameFileName(c.qa_file_name), c.game);
  }
}

// Every name the PC keeps for a device, in either case and with the extension or without,
// beside names that only come close.
TEST(FileNameTest, EveryDeviceNameIsRefusedAndOnlyThose) {
  // Written out again because the list in file_name.cpp is local to that file; a name lost there
  // fails here.
  const char* const kDevices[] = {
      "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
      "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
  };
  for (const char* device : kDevices) {
    for (const std::string& name : {std::string(device), LowerAscii(device),
                                    std::string(device) + ".TTF", LowerAscii(device) + ".ttf"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(FaultOfQaFileName(name), NameFault::kDeviceName);
      EXPECT_EQ(QaFileNameOf(name), std::nullopt);
    }
  }
  // The whole name must equal a device name, so one character more or less makes it an ordinary
  // name.
  for (const char* near : {"COM0", "LPT0", "COM", "LPT", "CON1", "NULL", "AUX2", "PRNT", "CONS"}) {
    SCOPED_TRACE(near);
    EXPECT_EQ(FaultOfQaFileName(near), NameFault::kNone);
  }
}

// The rule for the question files this program writes and converts.
TEST(FileNameTest, AQuestionFileIsANameTheScreensTakeWithItsExtension) {
  struct Case {
    std::string name;
    bool extension;
    NameFault fault;
    std::optional<std::string> file;
  };
  // ".TTF" has the extension, yet it is cut only from a longer name, so the dot stays and is the
  // bad character. "quiz.txt" is just eight characters long, so it passes the length test and
  // fails on its dot.
  const Case kCases[] = {
      {"QUIZ.TTF", true, NameFault::kNone, "QUIZ.TTF"},
      {"quiz.ttf", true, NameFault::kNone, "QUIZ.TTF"},
      {"quiz", false, NameFault::kNone, "QUIZ.TTF"},
      {"my quiz.TTF", true, NameFault::kBadCharacter, std::nullopt},
      {"con.ttf", true, NameFault::kDeviceName, std::nullopt},
      {"toolong12.TTF", true, NameFault::kTooLong, std::nullopt},
      {".TTF", true, NameFault::kBadCharacter, std::nullopt},
      {"quiz.txt", false, NameFault::kBadCharacter, std::nullopt},
      {"", false, NameFault::kEmpty, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasQaFileExtension(c.name), c.extension);
    EXPECT_EQ(FaultOfQaFileName(c.name), c.fault);
    EXPECT_EQ(QaFileNameOf(c.name), c.file);
  }
}

TEST(FileNameTest, AConvertedNameMayHoldLettersOfAnyScriptCountedAsCharacters) {
  struct Case {
    const char* name;
    NameFault fault;
  };
  // Eight two-byte characters pass although they take 16 bytes, and a ninth is too long. The
  // literal before "a.TTF" is split because the hex escape would otherwise take the "a" as a
  // further digit.
  const Case kCases[] = {
      {"QUIZ.TTF", NameFault::kNone},
      {"\xC3\x87"
       "a.TTF",
       NameFault::kNone},                                  // Ça
      {"\xE2\x82\xACuro.TTF", NameFault::kNone},           // €uro
      {"\xE6\x97\xA5\xE6\x9C\xAC.TTF", NameFault::kNone},  // two characters
      {"\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87.TTF", NameFault::kNone},
      {"\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87\xC3\x87.TTF",
       NameFault::kTooLong},
      {"my quiz.TTF", NameFault::kBadCharacter},
      {"con.ttf", NameFault::kDeviceName},
      {".TTF", NameFault::kBadCharacter},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FaultOfConvertedName(c.name), c.fault);
  }
}

}  // namespace
}  // namespace vellicor
