#pragma once

// Bank texts as word processors and spreadsheets leave them: the punctuation they put in by
// themselves (curly quotes, dashes, the ellipsis, special spaces, the soft hyphen) in its
// plain form, and letters written as a letter and a combining accent (as macOS saves é)
// composed, wherever the PC character set has the composed letter and not the typographic
// character.

#include <string>
#include <string_view>

namespace vellicor {

// How many characters of each kind were given their plain form.
struct Replacements {
  int quotes = 0;        // ‘ ’ ‚ ‛ ′ to ', “ ” „ ‟ ″ to "
  int dashes = 0;        // the hyphens, dashes and the minus sign to -
  int ellipses = 0;      // … to ...
  int spaces = 0;        // the special spaces that the PC character set has not, to a blank
  int soft_hyphens = 0;  // dropped
  int composed = 0;      // letters composed of a letter and its accent

  bool operator==(const Replacements&) const = default;
};

// Punctuation as typed is for `--strict`: only the composition is done.
enum class Punctuation { kPlain, kAsTyped };

// Appends the UTF-8 text with its punctuation plain (unless `kAsTyped`) and its letters
// composed, counting what was replaced. Bytes that are no UTF-8 are left as they are.
void AppendPlainText(std::string_view utf8, Punctuation punctuation, std::string& out,
                     Replacements& replaced);

// The one line that says what was replaced ("replaced 3 curly quotes, 1 dash, 2 ellipses"),
// empty when nothing was.
std::string ReplacementSummary(const Replacements& replaced);

// The problem of a character the question file cannot hold.
std::string NoFormProblem(char32_t character, int line, int column);

}  // namespace vellicor
