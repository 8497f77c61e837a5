#pragma once

#include <string>

namespace vellicor::testing {

// The question file of the format's worked example: two questions, the first with two
// question lines, three answers and two comment lines, the second without comment.
inline const std::string kWorkedExampleFile =
    "t>World capitals\r\n"
    "b>Quiz club\r\n"
    "q>Which city is the capital\r\n"
    "of Australia?\r\n"
    "1>Sydney\r\n"
    "2>Canberra\r\n"
    "3>Melbourne\r\n"
    "a>2\r\n"
    "c>Sydney and Melbourne are larger,\r\n"
    "but neither is the capital.\r\n"
    "q>How many legs has a spider?\r\n"
    "1>six\r\n"
    "2>eight\r\n"
    "a>2\r\n"
    "c>\r\n";

}  // namespace vellicor::testing
