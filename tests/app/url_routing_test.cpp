/*
 * Sorts text that comes from outside the application into routes: open a viewer, show the welcome
 * window, or refuse. A command-line argument takes one step more, as it is first turned into URL
 * text of the kind the router accepts. The tests compare only strings, paths and route kinds, so
 * none of the files named here has to exist.
 */
#include "app/url_routing.h"

#include <gtest/gtest.h>

namespace vf::app {
namespace {

using Kind = ExternalRoute::Kind;

TEST(UrlRoutingTest, RoutesByExactSchemeAndHost) {
  struct Case {
    const char* text;
    Kind kind;
    const char* note;
  };
  const Case cases[] = {
      {"file:///home/u/part.stl", Kind::viewer, "a local file"},
      {"file://localhost/home/u/part.stl", Kind::viewer, "localhost is this computer"},
      {"FILE:///home/u/part.stl", Kind::viewer, "schemes compare without case"},
      {"file://otherhost/home/u/part.stl", Kind::refused, "another computer's file"},
      {"vistaform://welcome", Kind::welcome, "the welcome window"},
      {"vistaform://WELCOME", Kind::welcome, "hosts compare without case"},
      {"vistaform://about", Kind::refused, "not a route of this application"},
      {"vistaform:welcome", Kind::refused, "no host at all"},
      {"vistaform://welcomeback", Kind::refused, "a host that merely starts alike"},
      {"file:///home/u/welcome/part.stl", Kind::viewer, "a file whose path says welcome"},
      {"https://welcome.example/part.stl", Kind::refused, "web addresses are not opened"},
      {"x-vistaform://welcome", Kind::refused, "a scheme that merely contains ours"},
      {"not a url", Kind::refused, "no URL at all"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(routeExternalURL(std::string_view(c.text)).kind, c.kind) << c.note << ": " << c.text;
}

// The host is dropped and the dot segments are resolved, so /a/./b/../c.stl becomes /a/c.stl and
// different spellings of one file compare equal. A refusal names the host in its reason.
TEST(UrlRoutingTest, ViewerRoutesCarryTheNormalisedFile) {
  const ExternalRoute route = routeExternalURL(std::string_view("file://localhost/a/./b/../c.stl"));
  ASSERT_EQ(route.kind, Kind::viewer);
  EXPECT_EQ(route.url, Url::fromLocalPath("/a/c.stl"));
  EXPECT_NE(routeExternalURL(std::string_view("file://otherhost/x.stl")).reason.find("otherhost"),
            std::string::npos);
}

TEST(UrlRoutingTest, CommandLineArguments) {
  // The working directory is passed in, so the results do not depend on where the tests run.
  const std::filesystem::path cwd = "/work/models";
  EXPECT_EQ(urlTextFromArgument("part.stl", cwd), "file:///work/models/part.stl");
  EXPECT_EQ(urlTextFromArgument("../other/part.stl", cwd), "file:///work/other/part.stl");
  EXPECT_EQ(urlTextFromArgument("/abs/a b.stl", cwd),
            Url::fromLocalPath("/abs/a b.stl").toString());
  EXPECT_EQ(urlTextFromArgument("file:///x/y.stl", cwd), "file:///x/y.stl");
  EXPECT_EQ(urlTextFromArgument("vistaform://welcome", cwd), "vistaform://welcome");
  // Empty text is the refusal: a web address is neither passed on nor taken for a file name.
  EXPECT_EQ(urlTextFromArgument("https://example.com/a.stl", cwd), "");
  // A colon alone does not make a scheme: "part:2.stl" is a file name.
  EXPECT_EQ(urlTextFromArgument("part:2.stl", cwd),
            Url::fromLocalPath("/work/models/part:2.stl").toString());
  // The URL text of a path opens that very path again.
  const std::string percent = urlTextFromArgument("100%.stl", cwd);
  // A bare percent sign would start an escape in a URL, so it has to be escaped in the text and
  // decoded again by path().
  ASSERT_TRUE(Url::parse(percent));
  EXPECT_EQ(Url::parse(percent)->path(), "/work/models/100%.stl");
}

}  // namespace
}  // namespace vf::app
