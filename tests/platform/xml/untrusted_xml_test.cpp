#include "platform/xml/untrusted_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/xml/expat_reader.h"

namespace vf::xml {
namespace {

std::optional<std::string> pugiRefusal(std::string text, unsigned options = pugi::parse_escapes) {
  pugi::xml_document document;
  const auto refusal = loadUntrustedXml(document, text.data(), text.size(), options);
  if (!refusal) return std::nullopt;
  return refusal->description;
}

class ElementCounter : public XmlEventSink {
 public:
  void startElement(const char*, const char**) override { ++started; }
  void endElement(const char*) override { ++ended; }
  int started = 0;
  int ended = 0;
};

std::optional<std::string> expatRefusal(const std::string& text) {
  ElementCounter sink;
  const XmlEventOutcome outcome = readXmlEvents(text, sink);
  if (outcome.complete) return std::nullopt;
  EXPECT_FALSE(outcome.description.empty());
  return outcome.description;
}

std::string nested(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i)
    text += "<e>";
  for (std::size_t i = 0; i < depth; ++i)
    text += "</e>";
  return text;
}

// Both readers accept and refuse the same documents.
TEST(UntrustedXml, BothReadersFollowTheSameRules) {
  std::string manyAttributes = "<e";
  for (int i = 0; i < 40; ++i)
    manyAttributes += " a" + std::to_string(i) + "=\"1\"";
  const std::string manyWithRepeat = manyAttributes + " a7=\"2\"/>";
  manyAttributes += "/>";
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
    const char* pugiText;  // part of the pugixml refusal
  };
  const std::vector<Case> cases = {
      {"plain", R"(<model unit="mm"><v x="1" y="2" z="3"/></model>)", true, ""},
      {"predefined entities", "<t a=\"&lt;&amp;&#x41;\">&gt;&#65;</t>", true, ""},
      {"as deep as allowed", nested(kMaxElementDepth), true, ""},
      {"many distinct attributes", manyAttributes, true, ""},
      {"second x on a vertex", R"(<m><vertex x="1" y="2" z="3" x="4"/></m>)", false,
       "duplicate attribute \u201cx\u201d"},
      {"two transforms", R"(<item transform="1 0 0" transform="2 0 0"/>)", false,
       "duplicate attribute"},
      {"three units", R"(<model unit="mm" unit="inch" unit="micron"/>)", false,
       "duplicate attribute"},
      {"repeat among many", manyWithRepeat, false, "duplicate attribute \u201ca7\u201d"},
      {"too deep", nested(kMaxElementDepth + 1), false, "deeper than 256"},
      {"internal entity", R"(<!DOCTYPE r [<!ENTITY e "boom">]><r>&e;</r>)", false,
       "document type declaration"},
      {"external entity", R"(<!DOCTYPE r [<!ENTITY x SYSTEM "file:///etc/passwd">]><r>&x;</r>)",
       false, "document type declaration"},
      {"external subset", R"(<!DOCTYPE r SYSTEM "file:///etc/passwd"><r/>)", false,
       "document type declaration"},
      {"parameter entity",
       R"(<!DOCTYPE r [<!ENTITY % p SYSTEM "http://example.invalid/">%p;]><r/>)", false,
       "document type declaration"},
      {"bare declaration", "<!DOCTYPE r><r/>", false, "document type declaration"},
      {"not well-formed", "<a><b></a>", false, "mismatch"},
  };
  for (const Case& c : cases) {
    const auto pugi = pugiRefusal(c.text);
    const auto expat = expatRefusal(c.text);
    EXPECT_EQ(!pugi, c.accepted) << c.name << ": " << pugi.value_or("");
    EXPECT_EQ(!expat, c.accepted) << c.name << ": " << expat.value_or("");
    if (pugi) {
      EXPECT_NE(pugi->find(c.pugiText), std::string::npos) << c.name << ": " << *pugi;
    }
  }
}

TEST(UntrustedXml, FragmentsAndDeepDocumentsAreCheckedWithoutRecursion) {
  EXPECT_EQ(pugiRefusal(R"(<v x="1"/><v x="2" x="3"/>)", pugi::parse_fragment),
            "duplicate attribute \u201cx\u201d");
  EXPECT_EQ(pugiRefusal(R"(<v x="1"/><v x="2"/>)", pugi::parse_fragment), std::nullopt);
  // A million levels: refused, without a stack that deep.
  EXPECT_NE(pugiRefusal(nested(1'000'000)), std::nullopt);
  EXPECT_NE(expatRefusal(nested(1'000'000)), std::nullopt);
}

TEST(UntrustedXml, EventReaderNamesTheDeclaredEntityAndStopsThere) {
  ElementCounter sink;
  const auto outcome =
      readXmlEvents(R"(<!DOCTYPE r [<!ENTITY a "x"><!ENTITY b "&a;&a;">]><r>&b;</r>)", sink);
  EXPECT_FALSE(outcome.complete);
  EXPECT_EQ(outcome.declaredEntity, "a");
  EXPECT_EQ(sink.started, 0);
  // Namespaced names arrive with the separator.
  class Names : public XmlEventSink {
   public:
    void startElement(const char* name, const char**) override { names.emplace_back(name); }
    void endElement(const char*) override {}
    std::vector<std::string> names;
  } names;
  EXPECT_TRUE(
      readXmlEvents(R"(<a xmlns="urn:x"><b/></a>)", names, {.namespaceSeparator = '|'}).complete);
  EXPECT_EQ(names.names, (std::vector<std::string>{"urn:x|a", "urn:x|b"}));
}

}  // namespace
}  // namespace vf::xml
