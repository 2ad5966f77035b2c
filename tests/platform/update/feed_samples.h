#pragma once
// Small appcasts built for the tests.

#include <string>
#include <string_view>

namespace vf::update::testing {

inline constexpr std::string_view sparkleURI =
    "http://www.andymatuschak.org/xml-namespaces/sparkle";

// An RSS document around `items`, with the sparkle prefix bound.
inline std::string appcast(std::string_view items) {
  return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle=")") +
         std::string(sparkleURI) + R"(">
<channel><title>Vistaform Changelog</title>
)" + std::string(items) +
         "\n</channel></rss>\n";
}

// One item with a short version and a build.
inline std::string release(std::string_view shortVersion, std::string_view build,
                           std::string_view notes = "<p>Fixes.</p>") {
  return "<item><title>Vistaform " + std::string(shortVersion) +
         "</title><link>https://vistaform.example/download</link>"
         "<sparkle:version>" +
         std::string(build) + "</sparkle:version><sparkle:shortVersionString>" +
         std::string(shortVersion) + "</sparkle:shortVersionString><description><![CDATA[" +
         std::string(notes) + "]]></description></item>";
}

}  // namespace vf::update::testing
