#include "core/threemf/metadata/xml_event_parser.h"
#include "platform/xml/untrusted_xml.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vf::threemf {
namespace {

// Writes every event as one line: "<name a=v …", "</name", "text".
class Recorder final : public XmlEventHandler {
 public:
  std::vector<std::string> events;

  void startElement(std::string_view name, const XmlAttributes& attributes) override {
    std::string line = "<" + std::string(name);
    for (const auto* attribute : {"a", "b"}) {
      if (const auto value = attributes.find(attribute)) {
        line += " " + std::string(attribute) + "=" + std::string(*value);
      }
    }
    if (attributes.empty()) line += " (none)";
    events.push_back(line);
  }
  void endElement(std::string_view name) override { events.push_back("</" + std::string(name)); }
  void characters(std::string_view text) override {
    if (!events.empty() && events.back().starts_with("text:")) {
      events.back() += text;
    } else {
      events.push_back("text:" + std::string(text));
    }
  }
};

TEST(XmlEventParser, ReportsElementsAttributesAndTextInDocumentOrder) {
  Recorder recorder;
  ASSERT_TRUE(parseXmlEvents(
      R"(<?xml version="1.0"?><r a="1"><p:x b="&lt;2&gt;"/>hi &amp; bye<y/></r>)", recorder));
  const std::vector<std::string> expected{"<r a=1",    "<p:x b=<2>", "</p:x", "text:hi & bye",
                                          "<y (none)", "</y",        "</r"};
  EXPECT_EQ(recorder.events, expected);
}

TEST(XmlEventParser, KeepsWhatWasCompleteBeforeAnError) {
  struct Case {
    const char* document;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      // cut off inside an open element: its start was seen, its end never is
      {"<r><a/><b>", {"<r (none)", "<a (none)", "</a", "<b (none)"}},
      // a mismatched end tag stops the events at the error
      {"<r><a></b><c/></r>", {"<r (none)", "<a (none)"}},
      // a second root element
      {"<r/><s/>", {"<r (none)", "</r"}},
      // not XML at all
      {"plain text", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    EXPECT_FALSE(parseXmlEvents(c.document, recorder)) << c.document;
    EXPECT_EQ(recorder.events, c.events) << c.document;
  }
}

TEST(XmlEventParser, RefusesDocumentTypeDeclarationsSoNoEntityIsEverExpanded) {
  const char* documents[] = {
      R"(<!DOCTYPE r [<!ENTITY e "boom">]><r>&e;</r>)",
      R"(<!DOCTYPE r SYSTEM "file:///etc/passwd"><r/>)",
      R"(<!DOCTYPE r [<!ENTITY % p SYSTEM "http://example.invalid/x">%p;]><r/>)",
  };
  for (const char* document : documents) {
    Recorder recorder;
    EXPECT_FALSE(parseXmlEvents(document, recorder)) << document;
    EXPECT_TRUE(recorder.events.empty()) << document;
  }
  // An undeclared entity is an error as well, reported after what came before it.
  Recorder recorder;
  EXPECT_FALSE(parseXmlEvents("<r><a/>&undeclared;</r>", recorder));
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"<r (none)", "<a (none)", "</a"}));
}

TEST(XmlEventParser, ReadsDeepNestingAndLargeDocumentsWithoutRecursion) {
  struct Counter final : XmlEventHandler {
    int starts = 0;
    int ends = 0;
    void startElement(std::string_view, const XmlAttributes&) override { ++starts; }
    void endElement(std::string_view) override { ++ends; }
  };
  const auto nested = [](int depth) {
    std::string document;
    for (int i = 0; i < depth; ++i)
      document += "<e>";
    for (int i = 0; i < depth; ++i)
      document += "</e>";
    // Several expat buffers' worth of text, so the document is fed in pieces.
    return "<root>" + document + std::string(3 << 20, ' ') + "</root>";
  };
  // As deep as the limit allows (the root is one level).
  constexpr int kDepth = static_cast<int>(xml::kMaxElementDepth) - 1;
  Counter counter;
  EXPECT_TRUE(parseXmlEvents(nested(kDepth), counter));
  EXPECT_EQ(counter.starts, kDepth + 1);
  EXPECT_EQ(counter.ends, kDepth + 1);
  // Deeper is an error, reported after the elements that came before it.
  Counter deep;
  EXPECT_FALSE(parseXmlEvents(nested(100'000), deep));
  EXPECT_EQ(deep.starts, static_cast<int>(xml::kMaxElementDepth));
  EXPECT_EQ(deep.ends, 0);
}

TEST(XmlEventParser, AHandlersExceptionStopsTheParseAndReachesTheCaller) {
  struct Thrower final : XmlEventHandler {
    int starts = 0;
    void startElement(std::string_view name, const XmlAttributes&) override {
      ++starts;
      if (name == "stop") throw std::runtime_error("stop");
    }
    void endElement(std::string_view) override {}
  } thrower;
  EXPECT_THROW(parseXmlEvents("<r><stop/><more/></r>", thrower), std::runtime_error);
  EXPECT_EQ(thrower.starts, 2);
}

TEST(XmlEventParser, ReadsUtf16AndDeclaredLatin1Documents) {
  Recorder latin1;
  ASSERT_TRUE(
      parseXmlEvents("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\"/>", latin1));
  EXPECT_EQ(latin1.events.front(), "<r a=\xC3\xA9");  // delivered as UTF-8

  const std::string utf16{"\xFF\xFE<\0r\0/\0>\0", 10};
  Recorder wide;
  ASSERT_TRUE(parseXmlEvents(utf16, wide));
  EXPECT_EQ(wide.events, (std::vector<std::string>{"<r (none)", "</r"}));
}

}  // namespace
}  // namespace vf::threemf
