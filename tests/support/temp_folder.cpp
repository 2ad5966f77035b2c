/*
 * Gives each test a fresh folder on disk, and helpers that fill it and name its files as paths or
 * URLs. The constructor creates the folder and the destructor deletes it, so paths and URLs handed
 * out are useful only while the object lives. The writing overloads all end in the string_view
 * form of writeFile.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vf::testing {

TempFolder::TempFolder() {
  // mkdtemp makes a fresh folder atomically: tests running in parallel never share one.
  std::string pattern = (std::filesystem::temp_directory_path() / "vf-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so the string holds the real path only after
  // this call.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp");
  }
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failures without throwing, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::writeFile(const std::string& name, std::string_view bytes) const {
  // The name must be relative, since joining an absolute path would discard path_.
  const std::filesystem::path file = path_ / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
  return file;
}

std::filesystem::path TempFolder::writeFile(const std::string& name,
                                            std::span<const std::byte> bytes) const {
  return writeFile(name,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Url TempFolder::write(const std::string& name, std::string_view bytes) const {
  return Url::fromLocalPath(writeFile(name, bytes));
}

Url TempFolder::write(const std::string& name, std::span<const std::byte> bytes) const {
  return Url::fromLocalPath(writeFile(name, bytes));
}

Url TempFolder::url(const std::string& name) const {
  return Url::fromLocalPath(path_ / name);
}

std::size_t TempFolder::entryCount() const {
  // A default-constructed iterator marks the end. Subfolders count as one entry each and are not
  // entered.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_),
                                                std::filesystem::directory_iterator()));
}

std::string fileURLText(const std::filesystem::path& path) {
  return Url::fromLocalPath(path).toString();
}

}  // namespace vf::testing
