#pragma once
// A folder of its own under the system's temporary folder for one test, removed with
// everything in it when the test is done; and one file in such a folder.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/url/url.h"

namespace vf::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes the bytes to the named file (its folders made as needed) and answers its path.
  std::filesystem::path writeFile(const std::string& name, std::string_view bytes) const;
  std::filesystem::path writeFile(const std::string& name, std::span<const std::byte> bytes) const;
  // The same, answering the file's URL.
  Url write(const std::string& name, std::string_view bytes) const;
  Url write(const std::string& name, std::span<const std::byte> bytes) const;
  // The URL of a file in the folder, written or not.
  Url url(const std::string& name) const;
  // How many files and folders the folder holds directly.
  std::size_t entryCount() const;

 private:
  std::filesystem::path path_;
};

// One file with the given bytes, alone in a temporary folder of its own; both go with it.
class TempFile {
 public:
  TempFile(std::string_view name, std::string_view bytes)
      : path_(folder_.writeFile(std::string(name), bytes)) {}

  const std::filesystem::path& path() const { return path_; }
  Url url() const { return Url::fromLocalPath(path_); }

 private:
  TempFolder folder_;
  std::filesystem::path path_;
};

// The "file://" URL text of a path, reserved characters percent-encoded, for code that takes
// URLs as text (feeds, command lines).
std::string fileURLText(const std::filesystem::path& path);

}  // namespace vf::testing
