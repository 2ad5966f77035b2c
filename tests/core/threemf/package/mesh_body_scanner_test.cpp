// The split of large mesh lists out of a model part, and the reader's results with and without
// it, which must be the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <sstream>

#include "core/threemf/package/detail/mesh_body_scanner.h"
#include "core/threemf/package/detail/part_content.h"
#include "core/threemf/package/model_error.h"
#include "tests/core/threemf/test_package_writer.h"

namespace vf::threemf::detail {
namespace {

// The first value is the size below which a list stays in place, the second governs how long a run
// gets. Larger second values, such as 1000 further down, allow several children in a run.
constexpr SplitOptions kEveryBody{0, 1};  // every list lifted out, one child per run

// A body is a pair of offsets into the text as written, with the end exclusive. The result is a
// view, so the text has to outlive it.
std::string_view bodyText(std::string_view text, const MeshBody& body) {
  return text.substr(body.begin, body.end - body.begin);
}

// The text puts tag-like characters where they must not count: a mesh and an end tag inside
// comments, ">" and "/>" inside quoted values, and a nested element with a prefix of its own.
TEST(MeshBodyScanner, LiftsListsOfMeshesOutInRunsOfWholeElements) {
  const std::string text =
      R"(<?xml version="1.0"?><!-- a <mesh> in a comment --><model><resources>)"
      R"(<object id="1"><mesh><vertices><vertex x="0" y="0" z="0"/><!-- </vertices> -->)"
      R"(<vertex x="1" y="0" z="0" note='a>b' other="c/>d"/><x:extra xmlns:x="u"><inner/></x:extra>)"
      R"(</vertices><triangles><triangle v1="0" v2="1" v3="1"/></triangles></mesh></object>)"
      R"(<vertices><vertex x="9" y="9" z="9"/></vertices></resources></model>)";
  const auto split = splitMeshBodies(text, kEveryBody);
  // Stops here when there is no split, since all that follows reads through the optional.
  ASSERT_TRUE(split);
  ASSERT_EQ(split->bodies.size(), 2u) << "a <vertices> outside a mesh stays";
  const MeshBody& vertices = split->bodies[0];
  // The body starts right after the list's start tag and ends right before its end tag. The end
  // tag inside the comment did not close it.
  EXPECT_EQ(bodyText(text, vertices).substr(0, 8), "<vertex ");
  EXPECT_EQ(text.substr(vertices.end, 11), "</vertices>");
  // Runs start after each whole child at the list's own level, never inside <x:extra>.
  std::vector<std::string_view> runs;
  // A run reaches to the start of the next one, and the last run to the end of the body, so the
  // runs cover the body without gaps.
  for (std::size_t k = 0; k < vertices.runStarts.size(); ++k) {
    const std::size_t end =
        k + 1 < vertices.runStarts.size() ? vertices.runStarts[k + 1] : vertices.end;
    runs.push_back(
        std::string_view(text).substr(vertices.runStarts[k], end - vertices.runStarts[k]));
  }
  // Three runs for three child elements. The comment is no child; it goes to the front of the run
  // of the vertex that follows it.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].substr(0, 19), "<!-- </vertices> --");
  EXPECT_EQ(runs[2], R"(<x:extra xmlns:x="u"><inner/></x:extra>)");

  EXPECT_EQ(split->skeleton.find("<vertex "), split->skeleton.rfind("<vertex "))
      << "only the vertex outside a mesh is left";
  // The emptied start and end tags stay in the skeleton, so it is still well-formed XML and shows
  // where each list belongs.
  EXPECT_NE(split->skeleton.find("<vertices></vertices><triangles></triangles>"),
            std::string::npos);
  // The offset counts in the skeleton, not in the original text, and points just past the "<" of
  // the list's start tag.
  EXPECT_EQ(split->skeleton.substr(vertices.skeletonNameOffset, 8), "vertices");
  // Offsets after a lifted body map back past it.
  const std::size_t model = split->skeleton.find("</model>");
  // This place lies behind both lifted bodies, so the lengths of both have to be added back.
  EXPECT_EQ(split->originalOffset(model), text.find("</model>"));
  // Nothing was lifted before offset 3, so it maps to itself.
  EXPECT_EQ(split->originalOffset(3), 3u);
}

// The split of text that arrives in pieces, and the runs handed out on the way.
struct PiecewiseSplit {
  // Stays empty when the splitter gives up on the way or finds at the end that the text is
  // incomplete.
  std::optional<SplitModelText> split;
  // The run's text is copied into a string, so the record does not depend on how long the splitter
  // keeps its own buffer.
  std::vector<std::pair<std::size_t, std::string>> runs;  // body, text
};

// The piece size must be at least 1, or the loop would not advance. The last piece may be shorter,
// because substr stops at the end of the text.
PiecewiseSplit splitInPieces(std::string_view text, const SplitOptions& options,
                             std::size_t piece) {
  PiecewiseSplit result;
  MeshBodySplitter splitter(options, [&](const MeshBodySplitter::Run& run) {
    result.runs.emplace_back(run.body, std::string(run.text));
  });
  for (std::size_t at = 0; at < text.size(); at += piece) {
    // A false result means the splitter no longer follows the text. finish() is then not called,
    // and runs handed out before stay in the result.
    if (!splitter.append(text.substr(at, piece))) return result;
  }
  result.split = splitter.finish();
  return result;
}

// Uses the split of the whole text as the reference for each piece size. A size of n makes its
// first cut at offset n, so cuts fall within names, quotes, comment ends and the CDATA section.
TEST(MeshBodyScanner, TextInPiecesOfEverySizeSplitsAsTheWholeText) {
  const std::string text =
      R"(<?xml version="1.0"?><!-- a <mesh> --><model><resources><object id="1"><mesh>)"
      R"(<vertices><vertex x="0" y="0" z="0"/><!-- </vertices> --><vertex x="1" note='a>b'/>)"
      R"(<![CDATA[ <x> ]]><?pi </vertices> ?></vertices><triangles><triangle v1="0"/>)"
      R"(<triangle v1="1"/></triangles></mesh></object><object id="2"><mesh><vertices>)"
      R"(<vertex x="2"/></vertices></mesh></object></resources></model>)";
  // The three options give runs of single children, longer runs, and a threshold of 60. The
  // triangles with 36 characters and the last vertex list with 15 stay below that threshold, so
  // they remain in the skeleton.
  for (const SplitOptions options : {kEveryBody, SplitOptions{0, 40}, SplitOptions{60, 1}}) {
    const auto whole = splitMeshBodies(text, options);
    ASSERT_TRUE(whole);
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
      SCOPED_TRACE(piece);
      const PiecewiseSplit pieces = splitInPieces(text, options, piece);
      ASSERT_TRUE(pieces.split);
      EXPECT_EQ(pieces.split->skeleton, whole->skeleton);
      ASSERT_EQ(pieces.split->bodies.size(), whole->bodies.size());
      // Counts on across the bodies, because the runs arrive as one sequence: all runs of one
      // body, then those of the next.
      std::size_t run = 0;
      for (std::size_t b = 0; b < whole->bodies.size(); ++b) {
        const MeshBody& expected = whole->bodies[b];
        EXPECT_EQ(pieces.split->bodies[b].skeletonNameOffset, expected.skeletonNameOffset);
        EXPECT_EQ(pieces.split->bodies[b].begin, expected.begin);
        EXPECT_EQ(pieces.split->bodies[b].end, expected.end);
        EXPECT_EQ(pieces.split->bodies[b].runStarts, expected.runStarts);
        for (std::size_t k = 0; k < expected.runStarts.size(); ++k, ++run) {
          const std::size_t end =
              k + 1 < expected.runStarts.size() ? expected.runStarts[k + 1] : expected.end;
          // Checked before the two accesses below, which would otherwise read past the end when
          // runs are missing.
          ASSERT_LT(run, pieces.runs.size());
          EXPECT_EQ(pieces.runs[run].first, b);
          EXPECT_EQ(pieces.runs[run].second,
                    text.substr(expected.runStarts[k], end - expected.runStarts[k]));
        }
      }
      // The loop only shows that no expected run is missing; this shows that no further ones were
      // handed out.
      EXPECT_EQ(run, pieces.runs.size());
    }
  }
  // Text the scan does not follow gives no split in pieces either.
  EXPECT_FALSE(
      splitInPieces("<!DOCTYPE m><model><mesh><vertices/></mesh></model>", kEveryBody, 3).split);
  // Everything up to the last character is in order and only the end of the model is missing, so
  // the split can be refused at the end of the text and not sooner.
  EXPECT_FALSE(splitInPieces("<model><mesh><vertices><v/></vertices></mesh>", kEveryBody, 5).split);
}

// No split is not an error in itself. The caller then reads the text whole, and the ordinary parse
// decides what is wrong with it, if anything.
TEST(MeshBodyScanner, GivesNoSplitForTextItDoesNotFollow) {
  const std::string body = R"(<vertex x="0" y="0" z="0"/>)";
  const std::string mesh = "<mesh><vertices>" + body + "</vertices></mesh>";
  struct Case {
    const char* what;
    std::string text;
  };
  // Most rows contain the same list that would be lifted from an orderly text, so the refusal
  // comes from the oddity in the row. The UTF-16 text is built with an explicit length, as its
  // zero bytes would otherwise end the string early.
  const Case cases[] = {
      {"document type declaration",
       "<!DOCTYPE model [<!ENTITY a 'b'>]><model>" + mesh + "</model>"},
      {"mismatched end tag", "<model>" + mesh + "</modell>"},
      {"unclosed element", "<model>" + mesh},
      {"unclosed comment", "<model>" + mesh + "<!-- "},
      {"unclosed quote", "<model a=\"x>" + mesh + "</model>"},
      {"UTF-16", std::string("\xFF\xFE<\0m\0", 6)},
      {"NUL in a list",
       "<model><mesh><vertices>" + std::string(1, '\0') + body + "</vertices></mesh></model>"},
      {"no mesh list", "<model><vertices>" + body + "</vertices></model>"},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(splitMeshBodies(c.text, kEveryBody)) << c.what;
  // The text is in order, but its only list is far below 1 MiB. With nothing to lift, the result
  // is no split at all rather than one without bodies.
  EXPECT_FALSE(splitMeshBodies("<model>" + mesh + "</model>", {1 << 20, 1}))
      << "lists below the threshold stay";
}

// Everything the reader took from a part, as text.
std::string described(const PartContent& content) {
  // Turning the content into text lets two reads be compared with a single check, and a failure
  // shows both in readable form.
  std::ostringstream out;
  for (const Mesh& mesh : content.meshes) {
    out << "mesh " << mesh.objectID << " box " << mesh.bounds.valid << " " << mesh.bounds.min.x
        << " " << mesh.bounds.max.z << "\n";
    for (const auto& v : mesh.vertices)
      out << v.x << "," << v.y << "," << v.z << " ";
    out << "\n";
    for (const auto& t : mesh.triangles)
      out << t.v1 << "," << t.v2 << "," << t.v3 << " ";
    out << "\n";
    // Absent values are printed as -1, so a missing p1 and a written p1 of 0 give different text.
    // The 99 for a missing mesh index below serves the same end.
    for (const auto& p : mesh.triangleProperties)
      out << p.pid.value_or(-1) << "/" << p.p1.value_or(-1) << " ";
    out << "\n";
  }
  for (const auto& [id, object] : content.objects)
    out << "object " << id << " mesh " << object.meshIndex.value_or(99) << " components "
        << object.components.size() << " line " << object.line << "\n";
  out << content.buildItems.size() << " items, " << content.resources.byID.size() << " resources\n";
  return out.str();
}

// Errors become text as well, so a failing read is compared by its full message, including the
// line it names.
std::string readWith(const std::string& xml, const SplitOptions& options) {
  // Each read gets its own copy of the bytes, so the same XML can be read again with other
  // options.
  std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(xml.data()),
                               reinterpret_cast<const std::byte*>(xml.data()) + xml.size());
  try {
    return described(readModelPart(bytes, "/3D/3dmodel.model", 0, true, options));
  } catch (const ModelError& error) {
    return "error: " + error.localizedDescription();
  }
}

// The part read as it streams in, `piece` bytes at a time; a part the streamed read hands back
// is read whole, as the package reader does. `streamed` tells which way it went.
std::string readStreamedWith(const std::string& xml, const SplitOptions& options, std::size_t piece,
                             bool& streamed) {
  // The source captures this position by reference and moves it forward with each call.
  std::size_t at = 0;
  const PartSource source = [&](std::span<char> into) {
    // Gives out the smallest of the piece size, the room in the buffer and what is left. At the
    // end of the text that is 0, which tells the reader that nothing more follows.
    const std::size_t n = std::min({piece, into.size(), xml.size() - at});
    std::copy_n(xml.data() + at, n, into.data());
    at += n;
    return n;
  };
  // Empty until the streamed read reports how many bytes it has taken, so a report that never came
  // also fails the comparisons below.
  std::optional<std::uint64_t> size;
  try {
    std::optional<PartContent> content = readStreamedModelPart(
        source, [&](std::uint64_t read) { size = read; }, "/3D/3dmodel.model", 0, true, options);
    streamed = content.has_value();
    // Without content the part is read again from the start. The size is not checked on this way.
    if (!content) return readWith(xml, options);
    EXPECT_EQ(size, xml.size());
    return described(*content);
  } catch (const ModelError& error) {
    // readWith turns its own errors into text, so an error caught here comes from the streamed
    // read. It counts as streamed, because no second read was needed to find it.
    streamed = true;
    EXPECT_EQ(size, xml.size()) << "faults are reported once the whole part is read";
    return "error: " + error.localizedDescription();
  }
}

// Reads each text once without lifting anything and takes that as the truth. Reads with lifted
// lists, whole or streamed, must give the same content or the same error text.
TEST(MeshBodyScanner, SplitAndWholeReadsAgree) {
  using namespace testing;
  std::vector<TestVertex> grid;
  std::vector<TestTriangle> triangles;
  // 300 vertices and 298 triangles. The first triangle with properties is the fourth, at i = 5, so
  // a run without any properties can come before one that has some.
  for (int i = 0; i < 300; ++i) {
    grid.push_back({i * 0.5, (i % 7) * 1.25, -i * 0.125});
    if (i >= 2) {
      triangles.push_back({i - 2, i - 1, i, i % 5 == 0 ? R"(pid="3" p1="1")" : ""});
    }
  }
  // The valid indices end at 299. Whether 300 is out of range depends on the vertex list, not on
  // the triangles being read.
  triangles.push_back({0, 1, 300});  // one index past the vertices
  const std::string big = meshXML(grid, triangles);
  const std::string prefixed = [&] {
    std::string text = big;
    // The trailing space in the pattern keeps "<vertices>" untouched. The step of 10 is the length
    // of the replacement.
    for (std::size_t at = 0; (at = text.find("<vertex ", at)) != std::string::npos; at += 10)
      text.replace(at, 8, "<c:vertex ");
    return text;
  }();
  const std::string core(kCoreNamespace);
  // The order matters: the checks below pick rows 0, 1, 3 and 5 by index. In row 1, substr(6)
  // drops the plain "<mesh>" so that a start tag declaring the prefix c can take its place.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"two meshes and components",
       modelXML(meshObjectXML(1, big) + meshObjectXML(2, cubeMeshXML()) +
                    R"(<object id="5"><components><component objectid="1"/></components></object>)",
                R"(<item objectid="5"/>)")},
      {"vertices named with another prefix of the core namespace",
       modelXML(meshObjectXML(1, R"(<mesh xmlns:c=")" + core + "\">" + prefixed.substr(6)),
                R"(<item objectid="1"/>)")},
      {"entities and comments in the list",
       modelXML(
           meshObjectXML(1, R"(<mesh><vertices><!-- first --><vertex x="&#49;" y="0" z="0"/>)"
                            R"(<vertex x="0" y="1" z="0"/><vertex x="0" y="0" z="1"/></vertices>)"
                            R"(<triangles><triangle v1="0" v2="1" v3="2"/></triangles></mesh>)"),
           R"(<item objectid="1"/>)")},
      {"bad number deep in the list",
       modelXML(
           meshObjectXML(1, big.substr(0, big.size() / 2) + R"(<triangle v1="0" v2="x" v3="1"/>)" +
                                big.substr(big.size() / 2)),
           R"(<item objectid="1"/>)")},
      {"malformed element in the list",
       modelXML(
           meshObjectXML(1, R"(<mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="1" <y="0"/>)"
                            R"(</vertices></mesh>)"),
           "")},
      {"fault after the list", modelXML(meshObjectXML(1, big), R"(<item objectid="x"/>)")},
      {"malformed list of a mesh no reader visits",
       modelXML(
           meshObjectXML(1, cubeMeshXML()) + "<unknown>" +
               meshObjectXML(2, R"(<mesh><vertices><vertex x="0" 0y="1"/></vertices></mesh>)") +
               "</unknown>",
           R"(<item objectid="1"/>)")},
      {"name with a character the scan does not take",
       modelXML(
           meshObjectXML(1, R"(<mesh><vertices><<vertex x="0" y="0" z="0"/></vertices></mesh>)"),
           "")},
  };
  for (const auto& [what, xml] : cases) {
    SCOPED_TRACE(what);
    // With the largest possible threshold no list is ever lifted, so this is the plain read.
    const std::string whole = readWith(xml, {SIZE_MAX, SIZE_MAX});
    EXPECT_EQ(readWith(xml, kEveryBody), whole);
    EXPECT_EQ(readWith(xml, {0, 1000}), whole);
    // Pieces of 13 bytes cut through most elements, 4096 is an ordinary block, and SIZE_MAX fills
    // whatever buffer the reader offers.
    for (const std::size_t piece : {std::size_t{13}, std::size_t{4096}, SIZE_MAX}) {
      bool streamed = false;
      EXPECT_EQ(readStreamedWith(xml, kEveryBody, piece, streamed), whole) << piece;
      EXPECT_EQ(readStreamedWith(xml, {0, 1000}, piece, streamed), whole) << piece;
      EXPECT_EQ(readStreamedWith(xml, {}, piece, streamed), whole) << piece;
    }
  }
  // Lists whose children carry the list's own prefix are read as they stream in; others are
  // read again whole.
  for (const auto& [index, streams] :
       {std::pair{0, true}, std::pair{1, false}, std::pair{3, true}, std::pair{5, true}}) {
    bool streamed = false;
    // The text returned is not needed here, only the flag. Rows 3 and 5 end in an error, which
    // readStreamedWith counts as streamed.
    readStreamedWith(cases[static_cast<std::size_t>(index)].second, kEveryBody, 64, streamed);
    EXPECT_EQ(streamed, streams) << cases[static_cast<std::size_t>(index)].first;
  }
  // Lines after lifted lists are the lines of the text as written.
  const std::string& late = cases[5].second;  // the fault after the list
  ASSERT_NE(late.find("<item"), std::string::npos);
  // Lines count from 1, so the line of the item is one more than the number of line ends before
  // it.
  const auto line =
      1 + std::count(late.begin(), late.begin() + static_cast<std::ptrdiff_t>(late.find("<item")),
                     '\n');
  EXPECT_NE(readWith(late, kEveryBody).find("line " + std::to_string(line) + ":"),
            std::string::npos);
  // Also when line ends follow element names, which the parse overwrites in its own text.
  std::string broken = late;
  // "<object " has 8 characters, so at + 7 is the space after the name. Exchanging it for a line
  // end keeps the length, and offsets found earlier stay right.
  for (std::size_t at = 0; (at = broken.find("<object ", at)) != std::string::npos; at += 8)
    broken[at + 7] = '\n';
  broken.replace(broken.find("<item "), 6, "<item\n");
  // Counted again, since each changed object added a line. The search is for "<item" without the
  // space, and the line end put after that name lies behind the place found, so it does not count.
  const auto brokenLine =
      1 + std::count(broken.begin(),
                     broken.begin() + static_cast<std::ptrdiff_t>(broken.find("<item")), '\n');
  bool streamed = false;
  EXPECT_NE(readStreamedWith(broken, kEveryBody, 4096, streamed)
                .find("line " + std::to_string(brokenLine) + ":"),
            std::string::npos);
  // Makes sure the line came from the streamed read and not from reading the part again as a
  // whole.
  EXPECT_TRUE(streamed);
}

}  // namespace
}  // namespace vf::threemf::detail
