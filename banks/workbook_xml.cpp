/*
 * Streams an archive entry through the XML parser into a part's events, reports the first reason
 * for failing as one message, and folds line breaks to "\n".
 */
#include "banks/workbook_xml.h"

namespace vellicor {

std::optional<std::string> ReadXmlEntry(const ZipArchive& archive, const ArchiveEntry& entry,
                                        std::uint64_t most, WorkbookPart& part) {
  XmlParser parser(part);
  if (auto fault = archive.Read(entry, most, [&](std::string_view piece) {
        parser.Feed(piece);
        return !parser.fault() && !part.stopped;
      }))
    return fault;
  // Looked at here and again after Finish, so that the part's own reason goes before a fault of
  // the parser.
  if (part.stopped) return entry.name + ": " + *part.stopped;
  parser.Finish();
  if (part.stopped) return entry.name + ": " + *part.stopped;
  if (!parser.fault()) return std::nullopt;
  const XmlFault& fault = *parser.fault();
  if (fault.line == 0) return entry.name + ": " + fault.message;
  return entry.name + ":" + std::to_string(fault.line) + ": " + fault.message;
}

void NormalizeLineBreaks(std::string& text) {
  if (text.find('\r') == std::string::npos) return;
  std::string made;
  made.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      made += text[i];
    } else {
      made += '\n';
      // CR LF is one break: "a\r\n\rb" becomes "a\n\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  text.swap(made);
}

}  // namespace vellicor
