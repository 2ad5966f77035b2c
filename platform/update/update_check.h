#pragma once
// What an update check finds out, and how a feed's items are weighed against the running
// version.

#include <string>
#include <variant>

#include "platform/update/appcast.h"

namespace vf::update {

// The running application's version: the short version shown to people ("1.4") and the build
// number that orders releases ("142"; empty when there is none).
struct AppVersion {
  std::string shortVersion;
  std::string build;
};

// A newer release found in the feed. `link` is the page to open for it (the item's link, or its
// enclosure's URL), `releaseNotesLink` the item's notes page; both are http or https addresses,
// or empty. `notes` is the item's description as plain text.
struct UpdateAvailable {
  std::string shortVersion;
  std::string build;
  std::string title;
  std::string link;
  std::string releaseNotesLink;
  std::string notes;

  bool operator==(const UpdateAvailable&) const = default;
};

// The feed holds nothing newer. `newestVersion` is the running short version.
struct UpToDate {
  std::string newestVersion;
  bool operator==(const UpToDate&) const = default;
};

// No feed address is set, so there is nothing to check.
struct NotConfigured {
  bool operator==(const NotConfigured&) const = default;
};

// The check could not be completed; `message` says why, for the details of the report.
struct CheckFailed {
  std::string message;
  bool operator==(const CheckFailed&) const = default;
};

class UpdateCheckResult {
 public:
  using Value = std::variant<UpdateAvailable, UpToDate, NotConfigured, CheckFailed>;

  // Implicit, so each case converts to a result where one is expected.
  UpdateCheckResult(UpdateAvailable value) : value_(std::move(value)) {}
  UpdateCheckResult(UpToDate value) : value_(std::move(value)) {}
  UpdateCheckResult(NotConfigured value) : value_(value) {}
  UpdateCheckResult(CheckFailed value) : value_(std::move(value)) {}

  const UpdateAvailable* updateAvailable() const { return std::get_if<UpdateAvailable>(&value_); }
  const UpToDate* upToDate() const { return std::get_if<UpToDate>(&value_); }
  bool isNotConfigured() const { return std::holds_alternative<NotConfigured>(value_); }
  const CheckFailed* failed() const { return std::get_if<CheckFailed>(&value_); }
  const Value& value() const { return value_; }

  bool operator==(const UpdateCheckResult&) const = default;

 private:
  Value value_;
};

// Weighs the feed against the running version. Builds are compared when both the item and the
// running version have one, short versions otherwise; items with neither are ignored. The
// newest of the newer items wins, whatever the feed's order.
UpdateCheckResult evaluateAppcast(const Appcast& appcast, const AppVersion& current);

}  // namespace vf::update
