#pragma once

// The texts of the Open Trivia Database in its three encodings, decoded to UTF-8: HTML
// entities (its default), url3986 (percent-encoded bytes) and base64.

#include <optional>
#include <string>
#include <string_view>

namespace vellicor {

// Every named entity of HTML 4 (and &apos;) and every numeric form, decimal or hexadecimal;
// what is no entity stays as it is. Nothing when a numeric reference names no character
// (&#0;, one beyond U+10FFFF, a surrogate): `refused` then holds it as written.
std::optional<std::string> DecodeHtmlEntities(std::string_view text,
                                              std::string* refused = nullptr);
// Nothing when a % does not begin two hexadecimal digits.
std::optional<std::string> DecodeUrl3986(std::string_view text);
// Nothing when the text is not base64.
std::optional<std::string> DecodeBase64(std::string_view text);

}  // namespace vellicor
