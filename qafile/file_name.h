#pragma once

// How a question file and its game file are named: NAME.TTF and NAME.TRV.

#include <string>
#include <string_view>

namespace vellicor {

inline constexpr std::string_view kQaFileExtension = ".TTF";
// The game file keeps the question file's name up to the extension's last three letters.
inline constexpr std::string_view kGameFileEnding = "TRV";

// The question file of a name typed without extension: QUIZ gives QUIZ.TTF.
std::string QaFileName(std::string_view base);
// The search for the question files of a folder, in any letter case.
std::string QaFilePattern();
// A found question file's name as the list shows it, without its extension: QUIZ.TTF gives
// QUIZ, a name too short to have one gives the empty text.
std::string ListedName(std::string_view file_name);
// The game file made from a question file: QUIZ.TTF gives QUIZ.TRV, quiz.ttf quiz.TRV.
std::string GameFileName(std::string_view qa_file_name);

}  // namespace vellicor
