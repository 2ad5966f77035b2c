#include "core/viewer/markdown.h"

#include <gtest/gtest.h>

#include "core/viewer/model_file_type.h"

namespace vf {
namespace {

StyledRun plain(std::string text) {
  return StyledRun{std::move(text)};
}
StyledRun strong(std::string text) {
  return StyledRun{std::move(text), true};
}

TEST(MarkdownTest, MouseHelpTextsHaveTheirKeyPhrasesInBold) {
  EXPECT_EQ(
      asMarkdown(kOrbitMouseHelp).runs,
      (std::vector<StyledRun>{strong("Left Mouse"), plain(": Orbit, "), strong("Scroll Wheel"),
                              plain(": Zoom, "), strong("Right Mouse"), plain(": Pan/Move")}));
  EXPECT_EQ(asMarkdown(kPanMouseHelp).runs,
            (std::vector<StyledRun>{strong("Left/Right Mouse"), plain(": Pan/Move, "),
                                    strong("Scroll Wheel"), plain(": Zoom")}));
}

TEST(MarkdownTest, InlineStylesAndBlocks) {
  struct Case {
    const char* markdown;
    std::vector<StyledRun> runs;
  };
  const Case cases[] = {
      {"Just text", {plain("Just text")}},
      {"", {}},
      {"*soft* and `code`",
       {StyledRun{"soft", false, true}, plain(" and "), StyledRun{"code", false, false, true}}},
      {"**unclosed", {plain("**unclosed")}},
      {"a &amp; b &#233; &unknown;", {plain("a & b \xC3\xA9 &unknown;")}},
      {"<b>not html</b>", {plain("<b>not html</b>")}},
      {"line one\nline two\n\nnext paragraph", {plain("line one line two\nnext paragraph")}},
      {"[a link](https://example.com)", {plain("a link")}},
      {"# Title\n- item", {plain("Title\nitem")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(asMarkdown(c.markdown).runs, c.runs) << c.markdown;
  }
  EXPECT_EQ(asMarkdown(kOrbitMouseHelp).plainText(),
            "Left Mouse: Orbit, Scroll Wheel: Zoom, Right Mouse: Pan/Move");
}

TEST(MarkdownTest, ArbitraryBytesNeverThrow) {
  constexpr char kNasty[] = "**\0\xff\xfe[[](<`\n\n> > > ***___";
  const std::string nasty(kNasty, sizeof kNasty - 1);
  const auto text = asMarkdown(nasty);
  EXPECT_FALSE(text.plainText().empty());
}

}  // namespace
}  // namespace vf
