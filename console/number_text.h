#pragma once

#include <string>
#include <string_view>

namespace vellicor {

// The value of the number at the start of the text: blanks, tabs, CR and LF skipped
// anywhere; sign; digits with one point; E or D exponent; &H hexadecimal, &O or & octal.
// 0 when there is no number. Throws RunError(kOverflow) beyond the single-precision range.
float NumericValue(std::string_view text);

// The number format of WriteNumber: sign place (blank or "-"), at most 7 significant
// digits, no 0 before the point, exponent form for very large and small values, one
// trailing blank.
std::string NumberText(float value);

}  // namespace vellicor
