#include "platform/url/url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace vf {
namespace {

Url parsed(const char* text) {
  const std::optional<Url> url = Url::parse(text);
  EXPECT_TRUE(url.has_value()) << text;
  return url.value_or(Url());
}

TEST(Url, ParsesSchemeHostAndDecodedPath) {
  struct Case {
    const char* text;
    const char* scheme;
    const char* host;
    const char* path;
    bool isFile;
    const char* why;
  };
  const Case cases[] = {
      {"file:///tmp/model.stl", "file", "", "/tmp/model.stl", true, "empty host"},
      {"file://localhost/tmp/a%20b.STL", "file", "localhost", "/tmp/a b.STL", true,
       "localhost, escapes decoded"},
      {"file://LocalHost/x.stl", "file", "localhost", "/x.stl", true, "host compared in any case"},
      {"FILE:///x.stl", "file", "", "/x.stl", true, "scheme compared in any case"},
      {"file:/tmp/x.obj", "file", "", "/tmp/x.obj", true, "no authority"},
      {"file://otherhost/x.stl", "file", "otherhost", "/x.stl", false,
       "a file on another machine is not a local file"},
      {"file://127.0.0.1/x.stl", "file", "127.0.0.1", "/x.stl", false, "only the name localhost"},
      {"https://example.com/a.stl", "https", "example.com", "/a.stl", false, "remote"},
      {"vistaform://welcome", "vistaform", "welcome", "", false, "the app's own scheme"},
      {"http://user:secret@Host:8080/p?q=1#f", "http", "host", "/p", false,
       "user information dropped, port, query and fragment"},
      {"http://[::1]:80/x", "http", "[::1]", "/x", false, "IPv6 literal"},
      {"file:///tmp/%E6%97%A5.stl", "file", "", "/tmp/\xE6\x97\xA5.stl", true, "UTF-8 escapes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const Url url = parsed(c.text);
    EXPECT_EQ(url.scheme(), c.scheme);
    EXPECT_EQ(url.host(), c.host);
    EXPECT_EQ(url.path(), c.path);
    EXPECT_EQ(url.isFileURL(), c.isFile);
  }
}

TEST(Url, RejectsMalformedText) {
  const char* cases[] = {
      "",
      "notes.stl",              // no scheme
      "/tmp/x.stl",             // a path, not a URL
      "1abc:/x",                // a scheme starts with a letter
      ":x",                     // empty scheme
      "fi le:///x",             // blank in the scheme
      "file:///a b.stl",        // blank in the path
      "file:///tab\there",      // control character
      "file:///a%zz",           // invalid escape
      "file:///a%2",            // truncated escape
      "file:///a%00.stl",       // NUL would cut the path short when opened
      "http://host:80x/",       // port with letters
      "http://[::1/x",          // unclosed IPv6 literal
      "http://cccc[::1]:80/x",  // brackets inside a host name
      "http://h/p?bad%G1",      // invalid escape in the query
  };
  for (const char* text : cases)
    EXPECT_EQ(Url::parse(text), std::nullopt) << '"' << text << '"';
}

TEST(Url, PathComponentsAndExtension) {
  struct Case {
    const char* path;
    const char* last;
    const char* extension;
    const char* parent;  // path of deletingLastPathComponent()
  };
  const Case cases[] = {
      {"/a/model.stl", "model.stl", "stl", "/a"},
      {"/a/Model.STL", "Model.STL", "STL", "/a"},  // case kept; callers lower-case
      {"/a/.stl", ".stl", "stl", "/a"},            // the text after the last "."
      {"/a/model.", "model.", "", "/a"},
      {"/a/notes", "notes", "", "/a"},
      {"/a/model.stl.zip", "model.stl.zip", "zip", "/a"},
      {"/a/dir.d/", "dir.d", "d", "/a"},  // a trailing "/" is ignored
      {"/a.b/c", "c", "", "/a.b"},        // dots in folders do not count
      {"/x", "x", "", "/"},
      {"/", "/", "", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Url url = Url::fromLocalPath(c.path);
    EXPECT_EQ(url.lastPathComponent(), c.last);
    EXPECT_EQ(url.pathExtension(), c.extension);
    EXPECT_EQ(url.deletingLastPathComponent().path(), c.parent);
    EXPECT_TRUE(url.deletingLastPathComponent().isFileURL());
  }
}

TEST(Url, AppendingAndDeletingComponents) {
  const Url model = Url::fromLocalPath("/tmp/x/model.obj");
  const Url folder = model.deletingLastPathComponent();
  EXPECT_EQ(folder.toString(), "file:///tmp/x/");
  EXPECT_EQ(folder.appendingPathComponent("model.mtl"), Url::fromLocalPath("/tmp/x/model.mtl"));
  EXPECT_EQ(Url::fromLocalPath("/tmp").appendingPathComponent("a").path(), "/tmp/a");
  EXPECT_EQ(Url::fromLocalPath("/tmp").appendingPathComponent("/b").path(), "/tmp/b");
  EXPECT_EQ(parsed("vistaform://about").appendingPathComponent("x").toString(),
            "vistaform://about/x");
  // Query and fragment belong to the resource, not to its folder.
  EXPECT_EQ(parsed("https://h/a/b.stl?v=2#top").deletingLastPathComponent().toString(),
            "https://h/a/");
}

TEST(Url, TextRoundTripsAndEquality) {
  const char* paths[] = {"/tmp/a b#1.stl", "/tmp/\xE6\x97\xA5\xE6\x9C\xAC.stl", "/t/100%.ply",
                         "/q?.obj", "//net/x"};
  for (const char* path : paths) {
    const Url url = Url::fromLocalPath(path);
    const std::string text = url.toString();
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
    EXPECT_EQ(Url::parse(text), url) << text;
    EXPECT_EQ(url.path(), path);
  }
  EXPECT_EQ(Url::fromLocalPath("/tmp/a b#1.stl").toString(), "file:///tmp/a%20b%231.stl");
  EXPECT_EQ(parsed("FILE:///x"), Url::fromLocalPath("/x"));
  // User information (a password, perhaps) is not kept, so it is never printed or logged.
  EXPECT_EQ(parsed("http://user:secret@Host:8080/p?q=1#f").toString(), "http://host:8080/p?q=1#f");
  EXPECT_NE(parsed("file://localhost/x"), parsed("file:///x"));
  EXPECT_NE(Url::fromLocalPath("/x/"), Url::fromLocalPath("/x"));
  // A path of "//" without an authority must not read back as a host.
  const Url opaque = parsed("x:%2F%2Fhost/p");
  EXPECT_EQ(opaque.path(), "//host/p");
  EXPECT_EQ(Url::parse(opaque.toString()), opaque);
  EXPECT_EQ(Url::fromLocalPath("/x/").path(), "/x");
}

TEST(Url, RelativeLocalPathsStartAtTheCurrentDirectory) {
  const Url url = Url::fromLocalPath("rel/x.stl");
  EXPECT_EQ(url.path(), (std::filesystem::current_path() / "rel/x.stl").native());
  EXPECT_TRUE(url.isFileURL());
}

}  // namespace
}  // namespace vf
