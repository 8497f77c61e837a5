#pragma once

// How a question file and its game file are named: NAME.TTF and NAME.TRV.

#include <cstddef>
#include <optional>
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

// A name typed for a new question file: 1 to 8 letters or digits, letters in either case.
inline constexpr std::size_t kMaxNameLength = 8;
// What is wrong with a typed name, in the order the name is tested.
enum class NameFault { kNone, kEmpty, kTooLong, kBadCharacter, kDeviceName };
NameFault FaultOfName(std::string_view typed);

// Whether a file's name ends in the question file's extension, in any letter case.
bool HasQaFileExtension(std::string_view file_name);
// The question files this program writes: a name the new-file screen takes,
// in either case, with or without the extension behind it. The fault of the name before the
// extension, or of the whole name when it has none.
NameFault FaultOfQaFileName(std::string_view file_name);
// The question files this program converts: the same rule, where a character beyond ASCII
// counts as a letter, so that a file named in another script (as a Windows folder may hold
// it) is converted under its own name though no screen can type it. Names as UTF-8.
NameFault FaultOfConvertedName(std::string_view file_name);

// The question file for a name given with or without its extension (QUIZ, quiz or quiz.ttf
// give QUIZ.TTF), or nothing when the name has a fault.
std::optional<std::string> QaFileNameOf(std::string_view given);

}  // namespace vellicor
