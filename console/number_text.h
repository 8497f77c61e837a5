#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// The value of the number at the start of the text: blanks, tabs, CR and LF skipped
// anywhere; sign; digits with one point; E or D exponent; &H hexadecimal, &O or & octal,
// read as a 16-bit word taken as signed (&HFFFF is -1). 0 when there is no number; none
// beyond the single-precision range or beyond 16 bits.
std::optional<float> TryNumericValue(std::string_view text);

// The same where a number too large to hold ends the run: throws RunError(kOverflow).
float NumericValue(std::string_view text);

// The number format of WriteNumber: sign place (blank or "-"), at most 7 significant
// digits, no 0 before the point, one trailing blank. Plain digits while the whole part has
// at most 7 digits and a fraction at most 7 places; otherwise the exponent form, as in
// " 1E+08 ", " 1.234568E+07 " and "-1.5E-08 ".
std::string NumberText(float value);

}  // namespace vellicor
