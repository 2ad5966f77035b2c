/*
 * Checks which text an error shows: its own description if it supplies one, otherwise a generic
 * sentence with a name in parentheses. Two small vf::Error subclasses cover those cases, and the
 * free function is also tried on exceptions from outside that hierarchy.
 */
#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct DescribedError : vf::Error {
  std::optional<std::string> errorDescription() const override {
    return "Please provide a local file URL.";
  }
  std::string debugName() const override { return "SceneError.notLocalFileURL"; }
};

struct UndescribedError : vf::Error {
  std::string debugName() const override { return "XSReaderError.missingProjectFile"; }
};

TEST(ErrorTest, DescriptionWinsOverGenericText) {
  EXPECT_EQ(DescribedError().localizedDescription(), "Please provide a local file URL.");
  EXPECT_STREQ(DescribedError().what(), "Please provide a local file URL.");
}

TEST(ErrorTest, GenericTextNamesTheCase) {
  EXPECT_EQ(UndescribedError().localizedDescription(),
            "The operation couldn\u2019t be completed. (XSReaderError.missingProjectFile)");
}

TEST(ErrorTest, DescriptionOfAnyException) {
  EXPECT_EQ(vf::localizedDescription(std::make_exception_ptr(DescribedError())),
            "Please provide a local file URL.");
  EXPECT_EQ(vf::localizedDescription(std::make_exception_ptr(std::runtime_error("disk full"))),
            "The operation couldn\u2019t be completed. (disk full)");
  // An int offers neither a description nor a what() text, so the sentence ends without the
  // parenthesised part.
  EXPECT_EQ(vf::localizedDescription(std::make_exception_ptr(42)),
            "The operation couldn\u2019t be completed.");
}

}  // namespace
