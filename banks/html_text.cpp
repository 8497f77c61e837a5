#include "banks/html_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "banks/opentdb_text.h"
#include "console/ascii_case.h"

namespace vellicor {

namespace {

// The tags whose element stands on lines of its own.
constexpr std::array<std::string_view, 14> kLineTags = {
    "blockquote", "dd", "div", "dt", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ol", "p", "ul"};
// The elements that a question file cannot show, named in the problem.
constexpr std::array<std::string_view, 12> kRefusedTags = {"audio", "canvas", "embed",  "iframe",
                                                           "img",   "math",   "object", "picture",
                                                           "svg",   "table",  "video",  "map"};
// The elements whose content a browser does not show.
constexpr std::array<std::string_view, 3> kHiddenTags = {"script", "style", "template"};
// How the editors' equation filter finds TeX in a text.
constexpr std::array<std::string_view, 3> kEquationOpenings = {"\\(", "\\[", "$$"};

template <std::size_t n>
bool IsOneOf(std::string_view name, const std::array<std::string_view, n>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A tag as it was read: its name in lower case and whether it closes an element.
struct Tag {
  std::string name;
  bool closing = false;
  std::size_t end = 0;  // after its '>'
};

// The tag that begins at `at` (a '<' before a letter or "/" and a letter); nothing when the
// text ends before its '>'. A '>' within a quoted attribute value does not end it.
std::optional<Tag> ReadTag(std::string_view html, std::size_t at) {
  Tag tag;
  std::size_t i = at + 1;
  if (html[i] == '/') {
    tag.closing = true;
    ++i;
  }
  while (i < html.size() && (IsLetter(html[i]) || (html[i] >= '0' && html[i] <= '9'))) {
    tag.name += LowerAscii(html[i]);
    ++i;
  }
  char quote = 0;
  for (; i < html.size(); ++i) {
    const char c = html[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      tag.end = i + 1;
      return tag;
    }
  }
  return std::nullopt;
}

// Builds the lines as a browser lays out the text: blanks collapsed to one between words,
// none at a line's start or end.
class Layout {
 public:
  void Text(std::string_view text) {
    for (const char c : text) {
      if (IsHtmlSpace(c)) {
        blank_ = !line_.empty();
        continue;
      }
      if (blank_) line_ += ' ';
      blank_ = false;
      line_ += c;
    }
  }
  // An element that stands on lines of its own begins or ends: the line ends, if it holds
  // anything.
  void Block() {
    if (!line_.empty()) Break();
  }
  // A line break, which ends even an empty line.
  void Break() {
    lines_.push_back(std::move(line_));
    line_.clear();
    blank_ = false;
  }
  std::vector<std::string> Lines() && {
    Block();
    while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
    const auto first = std::find_if(lines_.begin(), lines_.end(),
                                    [](const std::string& line) { return !line.empty(); });
    lines_.erase(lines_.begin(), first);
    return std::move(lines_);
  }

 private:
  std::vector<std::string> lines_;
  std::string line_;
  bool blank_ = false;
};

}  // namespace

PlainHtml PlainFromHtml(std::string_view html) {
  PlainHtml plain;
  Layout layout;
  std::string hidden;  // the element whose content is skipped up to its closing tag
  const auto text = [&](std::string_view raw) {
    if (!hidden.empty() || raw.empty()) return true;
    std::string refused;
    const std::optional<std::string> decoded = DecodeHtmlEntities(raw, &refused);
    if (!decoded) {
      plain.problem = "\"" + refused + "\" names no character";
      return false;
    }
    for (const std::string_view opening : kEquationOpenings) {
      if (decoded->find(opening) != std::string::npos) {
        plain.problem = "an equation (" + std::string(opening) +
                        ") cannot be taken: a question file holds text only";
        return false;
      }
    }
    layout.Text(*decoded);
    return true;
  };
  std::size_t at = 0;
  while (at < html.size()) {
    const std::size_t open = html.find('<', at);
    if (!text(html.substr(at, open - at))) return plain;
    if (open == std::string_view::npos) break;
    const std::string_view rest = html.substr(open);
    if (rest.substr(0, 4) == "<!--") {
      const std::size_t end = rest.find("-->", 4);
      at = end == std::string_view::npos ? html.size() : open + end + 3;
      continue;
    }
    const bool markup = rest.size() > 1 && (rest[1] == '!' || rest[1] == '?');
    const bool tag = rest.size() > 1 && (IsLetter(rest[1]) ||
                                         (rest[1] == '/' && rest.size() > 2 && IsLetter(rest[2])));
    if (markup) {
      // A declaration or an instruction, which shows nothing.
      const std::size_t end = rest.find('>');
      at = end == std::string_view::npos ? html.size() : open + end + 1;
      continue;
    }
    const std::optional<Tag> read = tag ? ReadTag(html, open) : std::nullopt;
    if (!read) {
      // A '<' that begins no tag is a character of the text.
      if (!text("<")) return plain;
      at = open + 1;
      continue;
    }
    at = read->end;
    if (!hidden.empty()) {
      if (read->closing && read->name == hidden) hidden.clear();
      continue;
    }
    if (IsOneOf(read->name, kRefusedTags)) {
      plain.problem = "HTML <" + read->name + "> cannot be taken: a question file holds text only";
      return plain;
    }
    if (IsOneOf(read->name, kHiddenTags) && !read->closing) {
      hidden = read->name;
    } else if (read->name == "br") {
      layout.Break();
    } else if (IsOneOf(read->name, kLineTags)) {
      layout.Block();
    }
    // Every other tag only styles its text, which stays.
  }
  plain.lines = std::move(layout).Lines();
  return plain;
}

}  // namespace vellicor
