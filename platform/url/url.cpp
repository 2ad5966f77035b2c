/*
 * Splits URL text into scheme, host, port, path, query and fragment, and writes these parts out as
 * text again. parse() and fromLocalPath() build a Url; the path operations return values or
 * changed copies and leave the original as it was. The path is stored decoded, so those operations
 * work on plain characters and toString() has to encode it again, while query and fragment stay
 * encoded and are only checked for well-formed escapes. Trailing slashes remain in the stored path
 * and are trimmed where a method looks for the last component.
 */
#include "platform/url/url.h"

#include <algorithm>
#include <system_error>

namespace vf {
namespace {

bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

void lowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fails as a whole on an escape that is cut short or not hexadecimal: "%4" and "%zz" give none,
// "%41" gives "A". Decoded characters are not scanned again, so "%2541" gives "%41".
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// Applies the escape check of percentDecode without decoding, for the parts that are kept encoded.
bool isValidEncoded(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 2 >= text.size()) return false;
    if (hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return false;
  }
  return true;
}

// Characters a path may hold unescaped: RFC 3986 unreserved, sub-delimiters, ":", "@", "/".
bool isPathCharacter(char c) {
  if (isAsciiAlpha(c) || isAsciiDigit(c)) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
      return true;
    default:
      return false;
  }
}

// A "%" is not a path character and becomes "%25", so a percent sign in the decoded path survives
// the next parse.
std::string percentEncodePath(std::string_view path) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    if (isPathCharacter(c)) {
      out += c;
    } else {
      // A negative char would index outside kDigits. As unsigned, byte 0xE9 splits into 14 and 9
      // and is written "%E9".
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    }
  }
  return out;
}

// The result is a view into the caller's text and must not outlive it. A path of slashes alone
// comes back empty, so callers look at path_ again to tell the root from no path.
std::string_view withoutTrailingSlashes(std::string_view path) {
  while (!path.empty() && path.back() == '/')
    path.remove_suffix(1);
  return path;
}

}  // namespace

Url Url::fromLocalPath(const std::filesystem::path& path) {
  std::filesystem::path absolute = path;
  if (path.is_relative()) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::absolute(path, error);
    // When the current directory cannot be resolved, the path is kept as given rather than
    // failing.
    if (!error) absolute = resolved;
  }
  Url url;
  url.scheme_ = "file";
  url.hasAuthority_ = true;
  url.path_ = absolute.native();
  return url;
}

std::optional<Url> Url::parse(std::string_view text) {
  for (const char c : text) {
    // The cast keeps UTF-8 bytes above 0x7F from turning negative and being taken for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
  }
  const std::size_t colon = text.find(':');
  // The order matters: text[0] is read only once a colon was found, so empty text is never
  // indexed.
  if (colon == std::string_view::npos || colon == 0 || !isAsciiAlpha(text[0])) return std::nullopt;
  for (const char c : text.substr(0, colon)) {
    if (!isAsciiAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  Url url;
  url.scheme_ = std::string(text.substr(0, colon));
  lowerAscii(url.scheme_);
  std::string_view rest = text.substr(colon + 1);

  if (rest.substr(0, 2) == "//") {
    url.hasAuthority_ = true;
    rest.remove_prefix(2);
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    rest.remove_prefix(authorityEnd);
    // The last "@" ends the user information, so "a@b@host" leaves "host".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // A bracketed address holds colons itself, so the port is looked for only after the "]":
    // "[::1]:80" gives host "[::1]" and port "80".
    if (!authority.empty() && authority[0] == '[') {
      const std::size_t close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      const std::string_view after = authority.substr(close + 1);
      if (!after.empty() && after[0] != ':') return std::nullopt;
      if (!after.empty()) port = after.substr(1);
    } else {
      // The first colon ends the host. In "host:1:2" the port text is "1:2", which the digit check
      // below refuses.
      const std::size_t portColon = authority.find(':');
      host = authority.substr(0, portColon);
      if (portColon != std::string_view::npos) port = authority.substr(portColon + 1);
      if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    }
    // An empty port passes, so "host:" reads like "host" and toString() leaves the colon out.
    for (const char c : port) {
      if (!isAsciiDigit(c)) return std::nullopt;
    }
    if (!isValidEncoded(host)) return std::nullopt;
    url.port_ = std::string(port);
    url.host_ = std::string(host);
    lowerAscii(url.host_);
  }

  // The path is cut off before it is decoded, so an escaped "%3F" or "%23" becomes part of the
  // path instead of starting a query or fragment.
  const std::size_t pathEnd = std::min(rest.find_first_of("?#"), rest.size());
  std::optional<std::string> path = percentDecode(rest.substr(0, pathEnd));
  if (!path || path->find('\0') != std::string::npos) return std::nullopt;
  url.path_ = std::move(*path);
  rest.remove_prefix(pathEnd);

  if (!rest.empty() && rest[0] == '?') {
    const std::size_t queryEnd = std::min(rest.find('#'), rest.size());
    // For "?a=1#x" queryEnd is 4, and the three characters after the "?" are kept. A bare "?"
    // stores an empty query, which differs from none in comparison and in toString().
    url.query_ = std::string(rest.substr(1, queryEnd - 1));
    rest.remove_prefix(queryEnd);
  }
  if (!rest.empty() && rest[0] == '#') url.fragment_ = std::string(rest.substr(1));
  if ((url.query_ && !isValidEncoded(*url.query_)) ||
      (url.fragment_ && !isValidEncoded(*url.fragment_))) {
    return std::nullopt;
  }
  return url;
}

std::string Url::path() const {
  const std::string_view trimmed = withoutTrailingSlashes(path_);
  if (trimmed.empty() && !path_.empty()) return "/";
  return std::string(trimmed);
}

bool Url::isFileURL() const {
  return scheme_ == "file" && (host_.empty() || host_ == "localhost");
}

std::string Url::lastPathComponent() const {
  const std::string_view trimmed = withoutTrailingSlashes(path_);
  if (trimmed.empty()) return path_.empty() ? "" : "/";
  const std::size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

std::string Url::pathExtension() const {
  const std::string component = lastPathComponent();
  // The search runs on the last component only, so a dot in a folder name, as in "/v1.2/notes", is
  // not taken for an extension.
  const std::size_t dot = component.rfind('.');
  if (component == "/" || dot == std::string::npos) return "";
  return component.substr(dot + 1);
}

// Query and fragment are dropped, as they belonged to the removed component. "/a/b/" is trimmed to
// "/a/b" and cut after its last slash to "/a/"; a lone "a" leaves an empty path, and the root
// stays "/".
Url Url::deletingLastPathComponent() const {
  Url url = *this;
  url.query_.reset();
  url.fragment_.reset();
  const std::string_view trimmed = withoutTrailingSlashes(path_);
  if (trimmed.empty()) {
    url.path_ = path_.empty() ? "" : "/";
    return url;
  }
  const std::size_t slash = trimmed.rfind('/');
  url.path_ = slash == std::string_view::npos ? "" : std::string(trimmed.substr(0, slash + 1));
  return url;
}

// `component` is taken as decoded text: "a%20b" would be written "a%2520b" by toString(). Its
// leading slashes are dropped so that none double up, and an empty component just makes the path
// end in "/".
Url Url::appendingPathComponent(std::string_view component) const {
  Url url = *this;
  url.query_.reset();
  url.fragment_.reset();
  while (!component.empty() && component.front() == '/')
    component.remove_prefix(1);
  if (url.path_.empty() || url.path_.back() != '/') url.path_ += '/';
  url.path_ += component;
  return url;
}

std::string Url::toString() const {
  std::string out = scheme_ + ":";
  if (hasAuthority_) {
    out += "//";
    out += host_;
    if (!port_.empty()) out += ":" + port_;
  }
  std::string path = percentEncodePath(path_);
  // Without an authority, a path that starts with "//" would read back as one.
  if (!hasAuthority_ && path.rfind("//", 0) == 0) path.replace(0, 1, "%2F");
  out += path;
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

}  // namespace vf
