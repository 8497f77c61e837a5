#pragma once

// Keyboard scripts for whole runs through the new-file dialogue and the question entry.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/key_script.h"
#include "testing/session.h"

namespace vellicor::testing {

// One question as the user types it. Fewer than 9 lines, 9 answers or 16 comments are
// followed by the empty line that ends their stage.
struct TypedQuestion {
  std::vector<std::string> lines;
  std::vector<std::string> answers;
  std::string number = "1";
  std::vector<std::string> comments;
};

inline KeyScript& NewFile(KeyScript& keys, const std::string& name = "quiz",
                          const std::string& title = "T", const std::string& author = "A") {
  return keys.Line(name).Line(title).Line(author);
}

inline KeyScript& Enter(KeyScript& keys, const TypedQuestion& q) {
  for (const auto& line : q.lines) keys.Line(line);
  if (q.lines.size() < 9) keys.Line("");
  for (const auto& answer : q.answers) keys.Line(answer);
  if (q.answers.size() < 9) keys.Line("");
  keys.Line(q.number).Keys("y");
  for (const auto& comment : q.comments) keys.Line(comment);
  if (q.comments.size() < 16) keys.Line("");
  return keys;
}

// The key that ends the review, then the answer to the save question.
inline KeyScript& Review(KeyScript& keys, const std::string& save_key) {
  return keys.Keys(" ").Keys(save_key);
}

// The file text of these lines, each ended with CR LF.
inline std::string FileText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The index of the key wait at which the next stroke added to `keys` is asked for.
inline std::size_t NextWait(const KeyScript& keys) { return keys.strokes().size(); }

// A whole run in a fresh directory holding the archiver and `files`.
inline SessionResult RunKeys(const KeyScript& keys,
                             const std::map<std::string, std::string>& files = {}) {
  SessionOptions options;
  options.keys = keys;
  options.files = files;
  return RunSession(std::move(options));
}

inline std::string WaitRow(const SessionResult& result, std::size_t wait, int row) {
  if (wait >= result.wait_screens.size()) return "<no such key wait>";
  return RowOf(result.wait_screens[wait], row);
}

// The first row at that key wait that shows exactly `text`, or 0.
inline int FindRow(const SessionResult& result, std::size_t wait, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (WaitRow(result, wait, row) == text) return row;
  }
  return 0;
}

}  // namespace vellicor::testing
