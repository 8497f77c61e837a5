#include "banks/xml_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace vellicor {
namespace {

// The events as one line of text: <{space}local a=v> text </local>.
class Trace : public XmlEvents {
 public:
  void Start(const XmlName& name, std::span<const XmlAttribute> attributes) override {
    Flush();
    out += "<";
    out += Shown(name);
    for (const XmlAttribute& a : attributes) {
      out += " ";
      out += Shown(a.name);
      out += "=";
      out += a.value;
    }
    out += ">";
  }
  void End(const XmlName& name) override {
    Flush();
    out += "</";
    out += Shown(name);
    out += ">";
  }
  void Text(std::string_view piece) override { text += piece; }
  void Flush() {
    if (!text.empty()) out += "[" + text + "]";
    text.clear();
  }
  std::string out;
  std::string text;

 private:
  static std::string Shown(const XmlName& name) {
    std::string shown;
    if (!name.space.empty()) {
      shown += "{";
      shown += name.space;
      shown += "}";
    }
    shown += name.local;
    return shown;
  }
};

struct Read {
  std::string trace;
  std::optional<XmlFault> fault;
};

// The XML fed in pieces of `piece` bytes (all at once for 0).
Read ReadXml(std::string_view xml, std::size_t piece = 0) {
  Trace trace;
  XmlParser parser(trace);
  if (piece == 0) {
    parser.Feed(xml);
  } else {
    for (std::size_t at = 0; at < xml.size(); at += piece) parser.Feed(xml.substr(at, piece));
  }
  parser.Finish();
  trace.Flush();
  return {trace.out, parser.fault()};
}

TEST(XmlEventsTest, ElementsAttributesAndTextComeInOrder) {
  struct Case {
    const char* xml;
    const char* trace;
  };
  const Case kCases[] = {
      {"<a/>", "<a></a>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\" y='2'>hi</a>",
       "<a x=1 y=2>[hi]</a>"},
      {"<a>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</a>", "<a>[<&>\"'AB]</a>"},
      {"<a><![CDATA[<b>]]></a>", "<a>[<b>]</a>"},
      {"<a>x<!-- no -->y<?pi z?></a>", "<a>[xy]</a>"},
      {"<a> <b/> </a>", "<a>[ ]<b></b>[ ]</a>"},
      // The prefix is the file's own; the namespace is what counts.
      {"<t:a xmlns:t=\"urn:t\" t:k=\"v\" k=\"w\"><t:b/></t:a>",
       "<{urn:t}a {urn:t}k=v k=w><{urn:t}b></{urn:t}b></{urn:t}a>"},
      {"<a xmlns=\"urn:d\"><b/></a>", "<{urn:d}a><{urn:d}b></{urn:d}b></{urn:d}a>"},
      {"<a>\xC3\xA9\xE2\x80\x99</a>", "<a>[\xC3\xA9\xE2\x80\x99]</a>"},
      {"<a>\r\n</a>", "<a>[\n]</a>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.xml);
    const Read whole = ReadXml(c.xml);
    EXPECT_FALSE(whole.fault) << whole.fault->message;
    EXPECT_EQ(whole.trace, c.trace);
    for (std::size_t piece = 1; piece <= 7; ++piece) {
      SCOPED_TRACE(piece);
      const Read split = ReadXml(c.xml, piece);
      EXPECT_FALSE(split.fault);
      EXPECT_EQ(split.trace, c.trace);
    }
  }
}

TEST(XmlEventsTest, WhatIsNotReadIsAFaultAtItsLine) {
  struct Case {
    std::string xml;
    const char* message;
    long long line;
  };
  const Case kCases[] = {
      {"<a><b></a>", "the XML is not well-formed", 1},
      {"<a>\n\n", "the XML is not well-formed", 3},
      {"", "the XML is not well-formed", 1},
#ifndef _WIN32
      // Wine's XmlLite takes an undeclared entity as text.
      {"<a>&nbsp;</a>", "the XML is not well-formed", 1},
#endif
      {"<!DOCTYPE a>\n<a/>", "the XML has a DOCTYPE, which is not read", 1},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
       "the XML has a DOCTYPE, which is not read", 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.xml);
    const Read read = ReadXml(c.xml);
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->message, c.message);
    EXPECT_EQ(read.fault->line, c.line);
  }
}

TEST(XmlEventsTest, HostileXmlIsRefusedInBoundedTime) {
  // A billion laughs: ten levels of ten entities each would expand to 10^10 bytes.
  std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"ha\">";
  for (int level = 1; level <= 10; ++level) {
    laughs += "<!ENTITY l" + std::to_string(level) + " \"";
    for (int i = 0; i < 10; ++i) laughs += "&l" + std::to_string(level - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><a>&l10;</a>";
  // Nesting a million deep, each level a few bytes.
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "<a>";
  struct Case {
    const char* what;
    const std::string& xml;
    const char* message;
  };
  const Case kCases[] = {
      {"entity expansion", laughs, "the XML has a DOCTYPE, which is not read"},
      {"deep nesting", deep, "the XML nests deeper than 256 elements"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const Read read = ReadXml(c.xml, 4096);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->message, c.message);
    // The refusal comes at once, not after the expansion or the million levels.
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_LT(read.trace.size(), std::size_t{2000});
  }
}

TEST(XmlEventsTest, AnEventMayStopTheReading) {
  class Stopper : public XmlEvents {
   public:
    XmlParser* parser = nullptr;
    int starts = 0;
    void Start(const XmlName&, std::span<const XmlAttribute>) override {
      if (++starts == 2) parser->Stop("enough");
    }
    void End(const XmlName&) override {}
    void Text(std::string_view) override {}
  } stopper;
  XmlParser parser(stopper);
  stopper.parser = &parser;
  parser.Feed("<a>\n<b/><c/><d/>");
  parser.Feed("<e/></a>");
  parser.Finish();
  ASSERT_TRUE(parser.fault());
  EXPECT_EQ(parser.fault()->message, "enough");
  EXPECT_EQ(parser.fault()->line, 2);
  EXPECT_EQ(stopper.starts, 2);
}

}  // namespace
}  // namespace vellicor
