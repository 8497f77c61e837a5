#pragma once

// The encoding of a download of the Open Trivia Database, decided once for the whole bank, as
// the API encodes every result of an answer alike: at the first result whose texts tell it.
// In base64 even the type is encoded. HTML leaves most characters as they are; url3986 and
// urlLegacy leave only letters, digits and - _ . (url3986 also ~), writing a blank %20 and +
// respectively, and a + of the text %2B. So a blank or any other character tells HTML, a +
// between two characters urlLegacy and a ~ or %20 url3986; texts of letters and digits alone
// read the same in all three and tell nothing.

#include <span>
#include <string_view>

namespace vellicor {

enum class OpenTdbEncoding { kHtml, kUrl3986, kUrlLegacy, kBase64 };

class OpenTdbBankEncoding {
 public:
  // Takes one result's type and texts (the category's among them) into the decision.
  void Result(std::string_view type, std::span<const std::string_view> texts);
  // The encoding the texts are decoded in: HTML while nothing has told another.
  OpenTdbEncoding Encoding() const;
  // Whether a text of the bank can be in that encoding.
  bool Fits(std::string_view text) const;
  // Its name for a message: "urlLegacy".
  std::string_view Name() const;

 private:
  // url: url3986 or urlLegacy, not yet told apart: the same reading while no + is seen.
  enum class State { kUndecided, kHtml, kUrl, kUrl3986, kUrlLegacy, kBase64 };
  State state_ = State::kUndecided;
};

bool IsOpenTdbType(std::string_view type);

}  // namespace vellicor
