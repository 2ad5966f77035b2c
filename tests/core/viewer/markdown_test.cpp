/*
 * Checks how Markdown text is turned into a list of styled runs, and that the parser stays within
 * the text it is given. The first tests compare runs exactly, so both the text and the places
 * where one run ends and the next begins matter. The later ones feed in broken or arbitrary bytes
 * and look only at general properties, such as the size of the result. For reads past the end they
 * place the text directly before an unreadable memory page, where one byte too many stops the test
 * program.
 */
#include "core/viewer/markdown.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "core/viewer/model_file_type.h"

namespace vf {
namespace {

// StyledRun is filled by position: the text, then the flags for bold, italic and code. A flag left
// out is false.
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
  // Text that has no style of its own joins into one run, so a line break inside a paragraph
  // becomes a space and a paragraph break a single newline within the same run. Unclosed markers,
  // unknown entities and HTML tags stay as literal text, while &#233; becomes the two UTF-8 bytes
  // C3 A9.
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
  // The length is given explicitly because the text holds a zero byte near its start, where a
  // plain C string would end. Subtracting one leaves out the terminator.
  const std::string nasty(kNasty, sizeof kNasty - 1);
  const auto text = asMarkdown(nasty);
  EXPECT_FALSE(text.plainText().empty());
}

// Two pages, the second unreadable: text placed at the end of the first has nothing readable
// after it.
class GuardedPage {
 public:
  // Protection applies to whole pages, so the page size is asked from the system at run time.
  GuardedPage() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* pages =
        mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::runtime_error("mmap");
    base_ = static_cast<char*>(pages);
    mprotect(base_ + size_, size_, PROT_NONE);
  }
  ~GuardedPage() { munmap(base_, 2 * size_); }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  // The text must be no longer than one page. The view has no terminator and points into the
  // shared page, so the next call may overwrite what an earlier view shows.
  std::string_view placeAtEnd(std::string_view text) {
    char* start = base_ + size_ - text.size();
    std::memcpy(start, text.data(), text.size());
    return {start, text.size()};
  }

 private:
  std::size_t size_;
  char* base_ = nullptr;
};

TEST(MarkdownTest, ReadsNothingPastTheEndOfItsText) {
  GuardedPage page;
  for (const std::string_view text : {"[](", "a [b](", "[x]: <", "*a* `c` [](", "<", "[](<"}) {
    SCOPED_TRACE(text);
    // Dropping markup only shortens these texts, so a result longer than its input would mean that
    // bytes came from somewhere else.
    EXPECT_EQ(asMarkdown(page.placeAtEnd(text)).plainText().size() <= text.size(), true);
  }
  // A slice followed by more text in memory: only the slice is read.
  const std::string buffer = "see [the link](";
  const std::string closed = buffer + ")) and a very long tail that is not part of the text";
  const StyledText styled = asMarkdown(std::string_view(closed).substr(0, buffer.size()));
  EXPECT_LE(styled.plainText().size(), buffer.size());
  EXPECT_EQ(styled.plainText().find("tail"), std::string::npos);
}

}  // namespace
}  // namespace vf
