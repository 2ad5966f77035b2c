/*
 * Decides which addresses may be used, with libcurl's URL parser doing the splitting and
 * normalising. classify parses the text, fills a FeedAddress and answers with a reason when a rule
 * fails; the checked functions turn that reason into an UpdateError and the isAllowed functions
 * into a bool. Whether local files are accepted is the one rule that differs between feeds and
 * redirect targets. After a failure the FeedAddress may be partly filled, and the callers drop it.
 */
#include "platform/update/feed_address.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "platform/update/update_error.h"

namespace vf::update {

namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// Owns a string that libcurl allocated, which must be released with curl_free and not with delete
// or free.
struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
  std::string value() const { return text ? std::string(text) : std::string(); }
};

// A part that is missing or cannot be read gives an empty string, which then matches none of the
// schemes the callers compare with.
std::string part(CURLU* handle, CURLUPart which, unsigned int flags = 0) {
  CurlText out;
  if (curl_url_get(handle, which, &out.text, flags) != CURLUE_OK) return {};
  return out.value();
}

std::string lowercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
  });
  return text;
}

bool isLoopbackHost(const std::string& host) {
  // libcurl has already folded numeric forms such as "127.1" or "2130706433" to "127.0.0.1".
  return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

// The address as it appears in a message: control characters shown as "?", and cut short,
// since a redirect target comes from the server.
std::string quoted(std::string_view url) {
  std::size_t shown = std::min<std::size_t>(url.size(), 200);
  // Steps back while the first byte left out is a UTF-8 continuation byte, so no character is
  // split. A three-byte character at 199 to 201 moves the cut from 200 to 199.
  while (shown < url.size() && (static_cast<unsigned char>(url[shown]) & 0xC0) == 0x80)
    --shown;
  std::string text;
  for (char c : url.substr(0, shown)) {
    text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  }
  if (url.size() > shown) text += "\u2026";
  return "\u201C" + text + "\u201D";
}

// Parses an absolute URL and applies the allow-list; answers the reason when it fails.
std::optional<std::string> classify(std::string_view url, bool allowFiles, FeedAddress& out) {
  if (url.empty()) return "the address is empty";
  // c_str() below would end at the first NUL, so libcurl would judge only the front of the text.
  if (url.find('\0') != std::string_view::npos) return "the address contains a NUL character";
  UrlHandle handle(curl_url());
  if (!handle) return "the address could not be parsed";
  std::string text(url);
  // With no flags libcurl does not guess a scheme, so a bare host name fails here.
  if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return "it is not a valid absolute URL";
  }
  std::string scheme = lowercased(part(handle.get(), CURLUPART_SCHEME));
  // The normalised form is kept, so the request uses what was checked and not the caller's
  // spelling.
  out.url = part(handle.get(), CURLUPART_URL);
  out.host = lowercased(part(handle.get(), CURLUPART_HOST));
  if (scheme == "https") {
    out.scheme = FeedAddress::Scheme::https;
    return std::nullopt;
  }
  if (scheme == "http") {
    out.scheme = FeedAddress::Scheme::http;
    if (isLoopbackHost(out.host)) return std::nullopt;
    return "plain http is allowed only to this computer (127.0.0.1, ::1 or localhost); use https";
  }
  if (scheme == "file") {
    if (!allowFiles) return "a redirect may not lead to a local file";
    out.scheme = FeedAddress::Scheme::file;
    out.host.clear();
    // Decoded because the path is opened as a file name: "/my%20feed.xml" becomes "/my feed.xml".
    out.filePath = part(handle.get(), CURLUPART_PATH, CURLU_URLDECODE);
    if (out.filePath.find('\0') != std::string::npos)
      return "the file path contains a NUL character";
    return std::nullopt;
  }
  // Reached by schemes that libcurl can parse but the list does not name, such as ftp.
  return "only https, http to this computer and file addresses are allowed";
}

}  // namespace

FeedAddress checkedFeedAddress(std::string_view url) {
  FeedAddress address;
  if (auto problem = classify(url, true, address)) {
    throw UpdateError(
        UpdateError::Kind::feedURLNotAllowed,
        "The update feed address " + quoted(url) + " is not allowed: " + *problem + ".");
  }
  return address;
}

FeedAddress checkedRedirectTarget(std::string_view url) {
  FeedAddress address;
  if (auto problem = classify(url, false, address)) {
    throw UpdateError(UpdateError::Kind::redirectNotAllowed,
                      "The update server redirected to " + quoted(url) +
                          ", which is not allowed: " + *problem + ".");
  }
  return address;
}

bool isAllowedFeedURL(std::string_view url) {
  FeedAddress address;
  return !classify(url, true, address);
}

bool isAllowedRedirectTarget(std::string_view url) {
  FeedAddress address;
  return !classify(url, false, address);
}

std::optional<std::string> webLink(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
  UrlHandle handle(curl_url());
  if (!handle) return std::nullopt;
  std::string copy(text);
  if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return std::nullopt;
  std::string scheme = lowercased(part(handle.get(), CURLUPART_SCHEME));
  // The host is not checked, unlike in classify; a file address parses but stops here.
  if (scheme != "http" && scheme != "https") return std::nullopt;
  return part(handle.get(), CURLUPART_URL);
}

}  // namespace vf::update
