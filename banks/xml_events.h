#pragma once

// XML read in one pass as a stream of events, by a parser that others keep (expat on Unix, the
// system's XmlLite on Windows) behind one push face: bytes in as they come, elements and text
// out. What no bank or workbook needs is refused, so that hostile input costs bounded time
// and memory: a DOCTYPE (and with it every entity but the five predefined ones) and nesting
// past a depth. Names come with their namespace, so that a file's own prefixes do not matter.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vellicor {

struct XmlName {
  std::string_view space;  // the namespace's URI, empty for none
  std::string_view local;
  bool Is(std::string_view in_space, std::string_view name) const {
    return space == in_space && local == name;
  }
};

struct XmlAttribute {
  XmlName name;
  std::string_view value;
};

class XmlEvents {
 public:
  virtual ~XmlEvents() = default;
  virtual void Start(const XmlName& name, std::span<const XmlAttribute> attributes) = 0;
  virtual void End(const XmlName& name) = 0;
  // Character data, entities resolved; one run of text may come in several pieces.
  virtual void Text(std::string_view text) = 0;
};

struct XmlFault {
  long long line = 0;  // from 1; 0 where the parser cannot tell
  std::string message;
};

inline constexpr int kMaxXmlDepth = 256;

class XmlParser {
 public:
  explicit XmlParser(XmlEvents& events, int max_depth = kMaxXmlDepth);
  ~XmlParser();
  XmlParser(const XmlParser&) = delete;
  XmlParser& operator=(const XmlParser&) = delete;

  // After a fault, later bytes are not read.
  void Feed(std::string_view bytes);
  void Finish();
  // Called from an event: the reading ends with this fault.
  void Stop(std::string message);
  const std::optional<XmlFault>& fault() const { return fault_; }
  // Called from an event: the line, from 1, where the event's markup or text begins.
  long long line() const;

 private:
  struct Parser;
  std::unique_ptr<Parser> parser_;
  std::optional<XmlFault> fault_;
};

}  // namespace vellicor
