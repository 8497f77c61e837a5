#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "banks/xml_events.h"

namespace vellicor {

namespace {

// Expat joins a namespace's URI and a local name with this byte, which no URI holds.
constexpr char kSpaceEnd = '\x01';

// A name in the namespace is a long URI and a short local name: strchr finds the separator
// in one pass; a name of none (an attribute's, mostly) is short enough to pass over twice.
XmlName NameOf(const XML_Char* joined) {
  const char* end = std::strchr(joined, kSpaceEnd);
  if (end == nullptr) return {{}, std::string_view(joined)};
  return {std::string_view(joined, static_cast<std::size_t>(end - joined)),
          std::string_view(end + 1)};
}

}  // namespace

struct XmlParser::Parser {
  XmlParser* owner = nullptr;
  XmlEvents* events = nullptr;
  XML_Parser expat = nullptr;
  int max_depth = 0;
  int depth = 0;
  std::vector<XmlAttribute> attributes;

  static void OnStart(void* data, const XML_Char* name, const XML_Char** pairs) {
    auto& self = *static_cast<Parser*>(data);
    if (self.owner->fault_) return;
    if (++self.depth > self.max_depth)
      return self.owner->Stop("the XML nests deeper than " + std::to_string(self.max_depth) +
                              " elements");
    self.attributes.clear();
    for (; pairs[0] != nullptr; pairs += 2)
      self.attributes.push_back({NameOf(pairs[0]), std::string_view(pairs[1])});
    self.events->Start(NameOf(name), self.attributes);
  }
  static void OnEnd(void* data, const XML_Char* name) {
    auto& self = *static_cast<Parser*>(data);
    if (self.owner->fault_) return;
    --self.depth;
    self.events->End(NameOf(name));
  }
  static void OnText(void* data, const XML_Char* text, int length) {
    auto& self = *static_cast<Parser*>(data);
    if (self.owner->fault_) return;
    self.events->Text(std::string_view(text, static_cast<std::size_t>(length)));
  }
  static void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Parser*>(data)->owner->Stop("the XML has a DOCTYPE, which is not read");
  }
  static void OnEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                  const XML_Char*, const XML_Char*, const XML_Char*,
                                  const XML_Char*) {
    static_cast<Parser*>(data)->owner->Stop("the XML declares an entity, which is not read");
  }

  void Parse(const char* bytes, std::size_t size, bool last) {
    // Expat takes an int's worth at a time.
    constexpr std::size_t kMostAtOnce = std::numeric_limits<int>::max() / 2;
    do {
      const std::size_t part = std::min(size, kMostAtOnce);
      const bool final_part = last && part == size;
      if (XML_Parse(expat, bytes, static_cast<int>(part), final_part) != XML_STATUS_OK) {
        if (!owner->fault_) {
          owner->fault_ = XmlFault{static_cast<long long>(XML_GetCurrentLineNumber(expat)),
                                   "the XML is not well-formed"};
        }
        return;
      }
      bytes += part;
      size -= part;
    } while (size > 0);
  }
};

XmlParser::XmlParser(XmlEvents& events, int max_depth) : parser_(std::make_unique<Parser>()) {
  parser_->owner = this;
  parser_->events = &events;
  parser_->max_depth = max_depth;
  parser_->expat = XML_ParserCreateNS(nullptr, kSpaceEnd);
  if (parser_->expat == nullptr) throw std::bad_alloc();
  XML_SetUserData(parser_->expat, parser_.get());
  XML_SetElementHandler(parser_->expat, &Parser::OnStart, &Parser::OnEnd);
  XML_SetCharacterDataHandler(parser_->expat, &Parser::OnText);
  XML_SetStartDoctypeDeclHandler(parser_->expat, &Parser::OnDoctype);
  XML_SetEntityDeclHandler(parser_->expat, &Parser::OnEntityDeclaration);
  XML_SetParamEntityParsing(parser_->expat, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlParser::~XmlParser() { XML_ParserFree(parser_->expat); }

void XmlParser::Feed(std::string_view bytes) {
  if (fault_) return;
  parser_->Parse(bytes.data(), bytes.size(), false);
}

void XmlParser::Finish() {
  if (fault_) return;
  parser_->Parse(nullptr, 0, true);
}

long long XmlParser::line() const {
  return static_cast<long long>(XML_GetCurrentLineNumber(parser_->expat));
}

void XmlParser::Stop(std::string message) {
  if (fault_) return;
  fault_ = XmlFault{static_cast<long long>(XML_GetCurrentLineNumber(parser_->expat)),
                    std::move(message)};
  XML_StopParser(parser_->expat, XML_FALSE);
}

}  // namespace vellicor
