// Any bytes as XML: the same events and the same fault however they are split between feeds,
// so that a workbook's sheet, whose readers act on the events alone, gives the same questions
// however its entry inflates.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "banks/xml_events.h"

namespace {

struct Trace : vellicor::XmlEvents {
  void Start(const vellicor::XmlName& name,
             std::span<const vellicor::XmlAttribute> attributes) override {
    Flush();
    out.append("<").append(name.space).append("|").append(name.local);
    for (const vellicor::XmlAttribute& a : attributes)
      out.append(" ")
          .append(a.name.space)
          .append("|")
          .append(a.name.local)
          .append("=")
          .append(a.value);
    out += ">";
  }
  void End(const vellicor::XmlName& name) override {
    Flush();
    out.append("</").append(name.local).append(">");
  }
  // Text comes in pieces of the parser's choosing: only the whole run counts.
  void Text(std::string_view piece) override { text.append(piece); }
  void Flush() {
    out.append("[").append(text).append("]");
    text.clear();
  }
  std::string out, text;
};

std::string Read(std::string_view xml, std::size_t step) {
  Trace trace;
  vellicor::XmlParser parser(trace);
  for (std::size_t at = 0; at < xml.size(); at += step) parser.Feed(xml.substr(at, step));
  parser.Finish();
  trace.Flush();
  // After a fault the events before it may differ by where the pieces ended; the fault not.
  if (parser.fault()) return "fault: " + parser.fault()->message;
  return trace.out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const std::string whole = Read(xml, size + 1);
  for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{64}}) {
    if (Read(xml, step) != whole) {
      std::fprintf(stderr, "pieces of %zu bytes give other events, for %zu bytes of XML\n", step,
                   size);
      std::abort();
    }
  }
  return 0;
}
