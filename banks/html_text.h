#pragma once

// HTML, as the learning systems' editors write a question's texts, made plain as a browser
// shows it: the tags of paragraphs, divisions, list items and line breaks end a line, the
// tags that only style their text are dropped with the text kept, every entity is decoded,
// and blanks are collapsed. What needs more than text to be shown (a picture, a table, a
// sound, a film, an equation) cannot be made plain.

#include <string>
#include <string_view>
#include <vector>

namespace vellicor {

struct PlainHtml {
  // In UTF-8; no empty line at the start or the end.
  std::vector<std::string> lines;
  // Why the text cannot be made plain; empty when it could.
  std::string problem;
};

PlainHtml PlainFromHtml(std::string_view html);

}  // namespace vellicor
