// The system's XmlLite, which mingw-w64 declares but gives no import library for: it is
// loaded from the system folder alone at first use (never from the current one, where a
// bank's folder could plant one). The reader pulls from a stream of our own. XmlLite could
// resume after a stream that answers "pending", but wine's does not (it fails or hangs on
// a document fed in pieces), so the document is gathered whole and read at its end: memory
// grows with the document on Windows.

#include <objidl.h>
#include <windows.h>
#include <xmllite.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "banks/xml_events.h"

namespace vellicor {

namespace {

using CreateReader = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateReader LoadedCreateReader() {
  static const CreateReader create = [] {
    HMODULE module = LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr) return CreateReader{nullptr};
    return reinterpret_cast<CreateReader>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")));
  }();
  return create;
}

void AppendUtf8(const WCHAR* text, UINT length, std::string& out) {
  if (length == 0) return;
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(needed));
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data() + start, needed,
                      nullptr, nullptr);
}

void PutWhiteSpaceReferences(std::string& document);

// The bytes fed, read from the start.
class PushStream : public ISequentialStream {
 public:
  void Add(std::string_view bytes) { bytes_.append(bytes); }
  void PutReferences() { PutWhiteSpaceReferences(bytes_); }
  bool Exhausted() const { return taken_ == bytes_.size(); }
  long long Lines() const { return 1 + std::count(bytes_.begin(), bytes_.end(), '\n'); }
  // The line of a DOCTYPE before the document's element, which wine's reader refuses with no
  // word of why.
  std::optional<long long> DoctypeLine() const {
    for (std::size_t at = bytes_.find('<'); at != std::string::npos;
         at = bytes_.find('<', at + 1)) {
      const std::string_view rest = std::string_view(bytes_).substr(at);
      if (rest.starts_with("<!DOCTYPE"))
        return 1 +
               std::count(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(at), '\n');
      if (!rest.starts_with("<?") && !rest.starts_with("<!--")) return std::nullopt;
    }
    return std::nullopt;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (IsEqualIID(id, __uuidof(IUnknown)) || IsEqualIID(id, __uuidof(ISequentialStream))) {
      *object = static_cast<ISequentialStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The parser owns the stream's life.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }
  HRESULT STDMETHODCALLTYPE Read(void* into, ULONG wanted, ULONG* got) override {
    const std::size_t left = bytes_.size() - taken_;
    const std::size_t given = std::min<std::size_t>(left, wanted);
    if (given > 0) std::memcpy(into, bytes_.data() + taken_, given);
    taken_ += given;
    if (got != nullptr) *got = static_cast<ULONG>(given);
    if (given > 0) return given == wanted ? S_OK : S_FALSE;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }

 private:
  std::string bytes_;
  std::size_t taken_ = 0;
  ULONG references_ = 1;
};

constexpr std::wstring_view kXmlnsSpace = L"http://www.w3.org/2000/xmlns/";

// Wine's reader gives a line break or a tab written as a character reference as a blank (as
// if the text were an attribute's value), and spreadsheets write a cell's line breaks so. As
// the characters themselves they read alike in a text; a parser keeps them there.
void PutWhiteSpaceReferences(std::string& document) {
  struct Reference {
    std::string_view written;
    char character;
  };
  constexpr Reference kReferences[] = {{"&#10;", '\n'}, {"&#xA;", '\n'}, {"&#xa;", '\n'},
                                       {"&#13;", '\r'}, {"&#xD;", '\r'}, {"&#xd;", '\r'},
                                       {"&#9;", '\t'},  {"&#x9;", '\t'}};
  if (document.find("&#") == std::string::npos) return;
  std::string made;
  made.reserve(document.size());
  for (std::size_t at = 0; at < document.size();) {
    const std::size_t next = document.find("&#", at);
    made.append(document, at, next == std::string::npos ? std::string::npos : next - at);
    if (next == std::string::npos) break;
    at = next;
    const std::string_view rest = std::string_view(document).substr(at);
    const Reference* found = nullptr;
    for (const Reference& r : kReferences) {
      if (rest.starts_with(r.written)) found = &r;
    }
    if (found != nullptr) {
      made += found->character;
      at += found->written.size();
    } else {
      made += "&#";
      at += 2;
    }
  }
  document.swap(made);
}

}  // namespace

struct XmlParser::Parser {
  XmlParser* owner = nullptr;
  XmlEvents* events = nullptr;
  int max_depth = 0;
  int depth = 0;
  bool rooted = false;  // an element was read
  PushStream stream;
  IXmlReader* reader = nullptr;
  // The UTF-8 of the names and values of one element, which the events point into.
  std::vector<std::string> texts;
  std::vector<XmlAttribute> attributes;
  std::string text;
  XmlNodeType last_type = XmlNodeType_None;
  UINT last_line = 0;
  UINT last_position = 0;

  long long Line() const {
    UINT line = 0;
    if (reader != nullptr) reader->GetLineNumber(&line);
    return line;
  }
  // Wine's reader tells no line after a failure: that of the last node, or the document's
  // end where the document was read to it.
  long long FaultLine() const {
    return stream.Exhausted() ? stream.Lines() : std::max<long long>(last_line, 1);
  }

  // The name the reader stands on, its URI and local name kept in `texts` from `at`.
  XmlName NameAt(std::size_t at) {
    const WCHAR* value = nullptr;
    UINT length = 0;
    texts.resize(std::max(texts.size(), at + 2));
    texts[at].clear();
    texts[at + 1].clear();
    if (SUCCEEDED(reader->GetNamespaceUri(&value, &length))) AppendUtf8(value, length, texts[at]);
    if (SUCCEEDED(reader->GetLocalName(&value, &length))) AppendUtf8(value, length, texts[at + 1]);
    return {texts[at], texts[at + 1]};
  }

  void StartElement() {
    rooted = true;
    if (++depth > max_depth) {
      owner->Stop("the XML nests deeper than " + std::to_string(max_depth) + " elements");
      return;
    }
    const bool empty = reader->IsEmptyElement();
    // Names and values first, pointers into them after, since the vector may move.
    std::size_t at = 2;
    struct Kept {
      std::size_t name;
      std::size_t value;
    };
    std::vector<Kept> kept;
    for (HRESULT hr = reader->MoveToFirstAttribute(); hr == S_OK;
         hr = reader->MoveToNextAttribute()) {
      const WCHAR* uri = nullptr;
      UINT uri_length = 0;
      reader->GetNamespaceUri(&uri, &uri_length);
      if (std::wstring_view(uri, uri_length) == kXmlnsSpace) continue;
      NameAt(at);
      const WCHAR* value = nullptr;
      UINT length = 0;
      texts.resize(std::max(texts.size(), at + 3));
      texts[at + 2].clear();
      if (SUCCEEDED(reader->GetValue(&value, &length))) AppendUtf8(value, length, texts[at + 2]);
      kept.push_back({at, at + 2});
      at += 3;
    }
    reader->MoveToElement();
    const XmlName name = NameAt(0);
    attributes.clear();
    for (const Kept& k : kept)
      attributes.push_back({{texts[k.name], texts[k.name + 1]}, texts[k.value]});
    events->Start(name, attributes);
    if (empty && !owner->fault_) {
      --depth;
      events->End(NameAt(0));
    }
  }

  // Wine's reader, at the end of a document cut short, gives the same node again and again.
  bool StandsStill(XmlNodeType type) {
    UINT line = 0, position = 0;
    reader->GetLineNumber(&line);
    reader->GetLinePosition(&position);
    const bool same =
        stream.Exhausted() && type == last_type && line == last_line && position == last_position;
    last_type = type;
    last_line = line;
    last_position = position;
    return same;
  }

  void Run() {
    for (XmlNodeType type; !owner->fault_;) {
      const HRESULT hr = reader->Read(&type);
      // The end of the document; wine's reader may also stand still on "none" there.
      if (hr == S_FALSE || (hr == S_OK && type == XmlNodeType_None)) return;
      if (FAILED(hr) || StandsStill(type)) {
        owner->fault_ = XmlFault{FaultLine(), "the XML is not well-formed"};
        return;
      }
      switch (type) {
        case XmlNodeType_Element:
          StartElement();
          break;
        case XmlNodeType_EndElement:
          --depth;
          events->End(NameAt(0));
          break;
        case XmlNodeType_Text:
        case XmlNodeType_CDATA:
        case XmlNodeType_Whitespace: {
          if (depth == 0) break;  // outside the document's element, as expat has it
          const WCHAR* value = nullptr;
          UINT length = 0;
          if (FAILED(reader->GetValue(&value, &length))) break;
          text.clear();
          AppendUtf8(value, length, text);
          events->Text(text);
          break;
        }
        case XmlNodeType_DocumentType:
          owner->Stop("the XML has a DOCTYPE, which is not read");
          break;
        default:
          break;
      }
    }
  }
};

XmlParser::XmlParser(XmlEvents& events, int max_depth) : parser_(std::make_unique<Parser>()) {
  parser_->owner = this;
  parser_->events = &events;
  parser_->max_depth = max_depth;
  const CreateReader create = LoadedCreateReader();
  if (create == nullptr ||
      FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(&parser_->reader), nullptr))) {
    fault_ = XmlFault{0, "the system's XML reader (xmllite.dll) cannot be loaded"};
    return;
  }
  IXmlReader* reader = parser_->reader;
  // A DOCTYPE ends the reading as a fault (no entity is ever declared or expanded).
  reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
  // Our own bound, told in our words, comes first.
  reader->SetProperty(XmlReaderProperty_MaxElementDepth, static_cast<LONG_PTR>(max_depth) + 2);
  reader->SetInput(static_cast<ISequentialStream*>(&parser_->stream));
}

XmlParser::~XmlParser() {
  if (parser_->reader != nullptr) parser_->reader->Release();
}

long long XmlParser::line() const { return parser_->Line(); }

void XmlParser::Feed(std::string_view bytes) {
  if (fault_) return;
  parser_->stream.Add(bytes);
}

void XmlParser::Finish() {
  if (fault_) return;
  parser_->stream.PutReferences();
  if (const auto line = parser_->stream.DoctypeLine()) {
    fault_ = XmlFault{*line, "the XML has a DOCTYPE, which is not read"};
    return;
  }
  parser_->Run();
  if (!fault_ && (parser_->depth != 0 || !parser_->rooted))
    fault_ = XmlFault{parser_->FaultLine(), "the XML is not well-formed"};
}

void XmlParser::Stop(std::string message) {
  if (!fault_) fault_ = XmlFault{parser_->Line(), std::move(message)};
}

}  // namespace vellicor
