#pragma once
// A URL as the viewer uses it: a scheme, a host and a percent-decoded path, with the path
// operations of a file-system URL. Built from a local path or parsed from text.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vf {

class Url {
 public:
  Url() = default;

  // A "file" URL for a local path; a relative path is taken from the current directory.
  static Url fromLocalPath(const std::filesystem::path& path);

  // Parses absolute URL text ("scheme:…", "scheme://user@host:port/path?query#fragment"; the
  // user information is dropped). None when the text has no valid scheme or port, holds an
  // invalid percent escape, white space or a control character, or when its path decodes to
  // a NUL byte, which no file path can hold.
  static std::optional<Url> parse(std::string_view text);

  const std::string& scheme() const { return scheme_; }  // lower-cased
  const std::string& host() const { return host_; }      // ASCII lower-cased; "" when none

  // The decoded path without a trailing "/" (except for the root itself).
  std::string path() const;

  // True for scheme "file" with no host or "localhost": only those name a file on this machine.
  bool isFileURL() const;

  // The last component of the path, trailing "/" ignored; "/" for the root, "" for no path.
  std::string lastPathComponent() const;

  // The text after the last "." of the last path component: "stl" for "a.stl" and ".stl",
  // "" for "model." and "notes".
  std::string pathExtension() const;

  // The URL of the folder that holds the last component (ends in "/").
  Url deletingLastPathComponent() const;

  // The URL with `component` added after a "/".
  Url appendingPathComponent(std::string_view component) const;

  // The URL text, with the path percent-encoded again.
  std::string toString() const;

  friend bool operator==(const Url&, const Url&) = default;

 private:
  std::string scheme_;
  std::string host_;
  bool hasAuthority_ = false;            // "scheme://…" rather than "scheme:…"
  std::string port_;                     // without its ":"
  std::string path_;                     // decoded, as written (a trailing "/" kept)
  std::optional<std::string> query_;     // encoded, as written
  std::optional<std::string> fragment_;  // encoded, as written
};

}  // namespace vf
