#pragma once
// The freedesktop thumbnailer host, `vistaform-thumbnailer [-s SIZE] INPUT OUTPUT`: plays the
// file manager's side of a thumbnail request. It asks the thumbnail extension for INPUT (a
// path or a file:// URI), draws the reply into a SIZE × SIZE canvas and writes it as a PNG.
// Every failure is one line on standard error and no output file.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace vf::thumbnail {

class ThumbnailProvider;

inline constexpr int kDefaultThumbnailSize = 256;
// Sizes beyond are drawn at this size: file managers ask for at most 1024.
inline constexpr int kMaximumThumbnailSize = 2048;
inline constexpr std::chrono::seconds kThumbnailTimeLimit{30};

// Exit codes.
inline constexpr int kThumbnailWritten = 0;
inline constexpr int kThumbnailFailed = 1;
inline constexpr int kThumbnailUsage = 2;
inline constexpr int kThumbnailTimedOut = 3;

struct ThumbnailerOptions {
  int size = kDefaultThumbnailSize;  // clamped to [1, kMaximumThumbnailSize]
  std::string input;
  std::string output;
};

// The options of the arguments after the program name; none for a malformed line (a SIZE
// that is not a whole number, a missing or extra operand, an unknown option).
std::optional<ThumbnailerOptions> parseThumbnailerArguments(std::span<const std::string_view> args);

// INPUT as a URL: text with "://" is parsed as one, anything else is a local path. None for
// text that is no valid URL.
std::optional<Url> thumbnailerInputURL(std::string_view input);

// Runs one request through `provider` and writes the PNG; answers the exit code. Messages go
// to standard error. When the request has not been answered within `timeLimit`, the process
// ends at once with kThumbnailTimedOut and writes nothing.
int runThumbnailer(const ThumbnailerOptions& options, const ThumbnailProvider& provider,
                   std::chrono::seconds timeLimit = kThumbnailTimeLimit);

}  // namespace vf::thumbnail
