// The project, device and canvas documents: required members, defaults, null as absent, exact
// JSON types, and the plate title.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/xs/xs_documents.h"
#include "platform/json/decoding.h"

namespace vf {
namespace {

// A view, not a copy: the text must outlive the decode call. The size comes from the string_view,
// so a literal's terminating zero is not part of the document.
std::span<const std::byte> bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// Turns a decode into yes or no and drops the decoded value, which lets one helper serve decoders
// with different results. Only DecodingError means no; any other exception escapes and fails the
// test.
template <class F>
bool decodes(F decode, std::string_view json) {
  try {
    decode(bytes(json));
    return true;
  } catch (const json::DecodingError&) {
    return false;
  }
}

TEST(XSProjectTest, DecodesEveryMember) {
  // The unknown member "extra" is there to be ignored.
  const auto project = decodeXSProject(bytes(R"({"projectName":"Sign","activeCanvasId":"c2",
    "activeDeviceId":"dev-9","versionInfo":{"appVersion":"2.5.1"},"version":"1.0",
    "modules":{"canvases":["c1","c2"]},"extra":[1,2]})"));
  EXPECT_EQ(project.projectName, "Sign");
  EXPECT_EQ(project.activeCanvasId, "c2");
  EXPECT_EQ(project.activeDeviceId, "dev-9");
  // versionInfo is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(project.versionInfo);
  EXPECT_EQ(project.versionInfo->appVersion, "2.5.1");
  EXPECT_EQ(project.version, "1.0");
  EXPECT_EQ(project.modules.canvases, (std::vector<std::string>{"c1", "c2"}));
}

TEST(XSProjectTest, RequiredAndOptionalMembers) {
  struct Case {
    const char* json;
    bool decodes;
  };
  // The first row is the smallest valid project. Null passes for versionInfo and activeCanvasId
  // but not for version, which is required. An optional member still has to be right once it is
  // present: versionInfo as {} fails for want of appVersion, and activeCanvasId as 7 for its type.
  // Truncated and empty text must end in the same DecodingError.
  const Case cases[] = {
      {R"({"projectName":"P","activeDeviceId":"d","version":"1","modules":{"canvases":[]}})", true},
      {R"({"projectName":"P","activeDeviceId":"d","version":"1","modules":{"canvases":[]},
          "versionInfo":null,"activeCanvasId":null})",
       true},
      {R"({"projectName":"P","activeDeviceId":"d","modules":{"canvases":[]}})", false},
      {R"({"projectName":"P","activeDeviceId":"d","version":null,"modules":{"canvases":[]}})",
       false},
      {R"({"projectName":"P","activeDeviceId":"d","version":"1"})", false},
      {R"({"projectName":"P","activeDeviceId":"d","version":"1","modules":{}})", false},
      {R"({"projectName":"P","activeDeviceId":"d","version":"1","modules":{"canvases":[1]}})",
       false},
      {R"({"projectName":"P","activeDeviceId":"d","version":"1","modules":{"canvases":[]},
          "versionInfo":{}})",
       false},
      {R"({"projectName":"P","activeDeviceId":"d","version":"1","modules":{"canvases":[]},
          "activeCanvasId":7})",
       false},
      {R"({"projectName":"P","activeDeviceId":5,"version":"1","modules":{"canvases":[]}})", false},
      {R"(["not an object"])", false},
      {R"({"projectName":"P",)", false},
      {"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodes(decodeXSProject, c.json), c.decodes) << c.json;
}

TEST(XSDeviceTest, ProcessingIsAnOptionalMapInDocumentOrder) {
  // The keys are deliberately unsorted: zz coming out first proves document order, because a
  // sorted map would begin with aa.
  const auto device = decodeXSDevice(bytes(R"({"extId":"P2S","extName":"xTool P2S",
    "processing":{"zz":{"activeMode":"LASER_PLANE"},"aa":{},"mm":{"activeMode":null}}})"));
  EXPECT_EQ(device.extId, "P2S");
  EXPECT_EQ(device.extName, "xTool P2S");
  ASSERT_TRUE(device.processing);
  ASSERT_EQ(device.processing->size(), 3u);
  EXPECT_EQ(device.processing->entries()[0].first, "zz");
  EXPECT_EQ(device.processing->find("zz")->activeMode, "LASER_PLANE");
  // An empty object and a null activeMode both keep their entry, so the size above is 3, but
  // neither has a mode.
  EXPECT_FALSE(device.processing->find("aa")->activeMode);
  EXPECT_FALSE(device.processing->find("mm")->activeMode);

  // A null map is no map; an array in its place, or a mode that is a number, fails the whole
  // device.
  EXPECT_FALSE(
      decodeXSDevice(bytes(R"({"extId":"F1","extName":"F1","processing":null})")).processing);
  EXPECT_FALSE(decodes(decodeXSDevice, R"({"extId":"F1"})"));
  EXPECT_FALSE(decodes(decodeXSDevice, R"({"extId":"F1","extName":"F1","processing":[]})"));
  EXPECT_FALSE(decodes(decodeXSDevice,
                       R"({"extId":"F1","extName":"F1","processing":{"c":{"activeMode":1}}})"));
}

TEST(XSCanvasDescriptorTest, AnIdAloneTakesEveryDefault) {
  const auto descriptor = decodeXSCanvasDescriptor(bytes(R"({"id":"a"})"));
  EXPECT_EQ(descriptor.id, "a");
  EXPECT_FALSE(descriptor.title);
  EXPECT_FALSE(descriptor.hidden);
  EXPECT_TRUE(descriptor.layerData.empty());
  EXPECT_TRUE(descriptor.groupData.empty());
  EXPECT_FALSE(descriptor.extendInfo);
  EXPECT_EQ(descriptor.chunkLayout.displayCount, 0);
  // Without a layout a canvas has one chunk, index 0. The defaults are not zero throughout, so a
  // canvas that omits chunkLayout still names a chunk to read.
  EXPECT_EQ(descriptor.chunkLayout.chunkCount, 1);
  EXPECT_EQ(descriptor.chunkLayout.chunkIndexes, std::vector<std::int64_t>{0});
  EXPECT_FALSE(descriptor.is3D());
  // Null is absent, for the whole layout and for its members alike.
  EXPECT_EQ(decodeXSCanvasDescriptor(
                bytes(R"({"id":"a","chunkLayout":null,"hidden":null,"layerData":null})")),
            descriptor);
  // Comparing whole descriptors catches a null that would leave an empty list here in place of the
  // default {0}.
  EXPECT_EQ(decodeXSCanvasDescriptor(bytes(R"({"id":"a","chunkLayout":{"chunkIndexes":null}})")),
            descriptor);
}

TEST(XSCanvasDescriptorTest, NestedRecordsAndTheirDefaults) {
  const auto descriptor = decodeXSCanvasDescriptor(bytes(R"({"id":"c","title":"{1}Lid",
    "layerData":{"#ff0000":{"name":"{#ff0000}","order":2,"visible":false},"#00befe":{}},
    "groupData":{"g1":{"groupName":"Logo"},"g2":{"visible":false}},
    "extendInfo":{"type":"3d","consumable":{"sizeX":300,"sizeY":200,"sizeZ":10}},
    "chunkLayout":{"displayCount":7,"chunkCount":2,"chunkIndexes":[1,0,1]}})"));
  ASSERT_EQ(descriptor.layerData.size(), 2u);
  EXPECT_EQ(descriptor.layerData.entries()[0].first, "#ff0000");
  EXPECT_EQ(*descriptor.layerData.find("#ff0000"),
            (XSCanvasDescriptor::XSLayer{.name = "{#ff0000}", .order = 2, .visible = false}));
  // An empty layer object is valid and equals a default-constructed layer.
  EXPECT_EQ(*descriptor.layerData.find("#00befe"), XSCanvasDescriptor::XSLayer{});
  EXPECT_EQ(descriptor.groupData.find("g1")->groupName, "Logo");
  // Groups, like elements, are visible unless the document says otherwise.
  EXPECT_TRUE(descriptor.groupData.find("g1")->visible);
  EXPECT_FALSE(descriptor.groupData.find("g2")->visible);
  ASSERT_TRUE(descriptor.extendInfo);
  EXPECT_TRUE(descriptor.is3D());
  // The document gives only the three sizes; the leading three values fall back to 0. The sizes
  // themselves are required, as the failing rows below show.
  EXPECT_EQ(*descriptor.extendInfo->consumable,
            (XSCanvasDescriptor::XSExtendInfo::XSConsumable{0, 0, 0, 300, 200, 10}));
  // The indexes are kept as written, with their order and the repeated 1, although chunkCount is
  // 2; the decoder does not reconcile the two.
  EXPECT_EQ(descriptor.chunkLayout.chunkIndexes, (std::vector<std::int64_t>{1, 0, 1}));
  // An explicit empty list stays empty. Only an absent or null list becomes {0}.
  EXPECT_EQ(decodeXSCanvasDescriptor(bytes(R"({"id":"c","chunkLayout":{"chunkIndexes":[]}})"))
                .chunkLayout.chunkIndexes,
            std::vector<std::int64_t>{});
  // The comparison is case-sensitive: "3d" makes a canvas 3D and "3D" does not.
  EXPECT_FALSE(decodeXSCanvasDescriptor(bytes(R"({"id":"c","extendInfo":{"type":"3D"}})")).is3D());
}

TEST(XSCanvasDescriptorTest, WrongTypesFailEvenWhereAValueIsOptional) {
  // Optional means absent or null, never a wrong type, at any depth: no number stands in for a
  // boolean, and no boolean or string for a number. 18446744073709551615 is 2^64 - 1, beyond a
  // signed 64-bit integer, and has to fail rather than wrap. In the last row the null chunkCount
  // is acceptable and the string displayCount causes the failure.
  const char* failing[] = {
      R"({})",
      R"({"id":null})",
      R"({"id":1})",
      R"({"id":"a","hidden":"yes"})",
      R"({"id":"a","hidden":0})",
      R"({"id":"a","title":5})",
      R"({"id":"a","layerData":[]})",
      R"({"id":"a","layerData":{"t":{"visible":1}}})",
      R"({"id":"a","layerData":{"t":{"order":1.5}}})",
      R"({"id":"a","layerData":{"t":{"order":18446744073709551615}}})",
      R"({"id":"a","layerData":{"t":{"order":true}}})",
      R"({"id":"a","layerData":{"t":{"order":"1"}}})",
      R"({"id":"a","groupData":{"g":{"groupName":false}}})",
      R"({"id":"a","extendInfo":{"consumable":{"sizeX":1,"sizeY":1}}})",
      R"({"id":"a","extendInfo":{"consumable":{"sizeX":1,"sizeY":1,"sizeZ":"1"}}})",
      R"({"id":"a","chunkLayout":{"chunkIndexes":[0.5]}})",
      R"({"id":"a","chunkLayout":{"chunkIndexes":0}})",
      R"({"id":"a","chunkLayout":{"chunkCount":null,"displayCount":"3"}})",
  };
  for (const char* json : failing)
    EXPECT_FALSE(decodes(decodeXSCanvasDescriptor, json)) << json;
  // Integral numbers are integers however they are written.
  const auto layer =
      decodeXSCanvasDescriptor(bytes(R"({"id":"a","layerData":{"t":{"order":2.0}}})"));
  EXPECT_EQ(layer.layerData.find("t")->order, 2);
  // 3e0 is read as 3, and -1 passes too: the decoder checks that an index is an integer, not that
  // it is a usable one.
  EXPECT_EQ(decodeXSCanvasDescriptor(bytes(R"({"id":"a","chunkLayout":{"chunkIndexes":[3e0,-1]}})"))
                .chunkLayout.chunkIndexes,
            (std::vector<std::int64_t>{3, -1}));
}

TEST(XSCanvasDescriptorTest, DisplayTitle) {
  struct Case {
    std::optional<std::string> title;
    std::string shown;
  };
  // A title that starts with a brace loses everything up to the first closing brace, then the
  // horizontal space at both ends, and becomes "Canvas" if nothing is left. So "{a}b}c" gives
  // "b}c" and "{2}   " gives "Canvas". A title without a complete leading prefix is returned
  // untouched, which is why "" stays empty and " {1}Lead" keeps its space and its braces.
  const Case cases[] = {
      {std::nullopt, "Canvas"},
      {"Lid", "Lid"},
      {"", ""},
      {"{3}   Top", "Top"},
      {"{1}Engraving", "Engraving"},
      {"{2}   ", "Canvas"},
      {"{2}", "Canvas"},
      {"{draft", "{draft"},
      {" {1}Lead", " {1}Lead"},
      {"{1}\t Front \t", "Front"},
      {"{1}\u00a0Back\u3000", "Back"},  // no-break and ideographic spaces are horizontal space
      {"{1}\nTwo\n", "\nTwo\n"},        // line breaks are kept
      {"{a}b}c", "b}c"},
  };
  for (const auto& c : cases) {
    XSCanvasDescriptor descriptor;
    descriptor.title = c.title;
    EXPECT_EQ(descriptor.displayTitle(), c.shown) << c.title.value_or("(none)");
  }
}

TEST(XSParseErrorTest, HasOnlyTheGenericDescription) {
  const auto error = XSParseError::invalidJSON();
  // With no description of its own, the error falls back to a sentence built from its type and
  // case name. The loader writes this sentence to its log, and the loader test expects it word for
  // word, including the curly apostrophe.
  EXPECT_FALSE(error.errorDescription());
  EXPECT_EQ(error.localizedDescription(),
            "The operation couldn’t be completed. (XSParseError.invalidJSON)");
}

}  // namespace
}  // namespace vf
