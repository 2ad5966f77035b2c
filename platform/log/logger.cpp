/*
 * Turns a message into one line and sends it to standard error, and to the systemd journal when
 * built with it. Logger::write drops debug messages while the debug switch is off, formats the
 * rest with formatLine and passes them to detail::emitLine, which the signposter calls directly.
 * The debug and trace switches are process-wide atomics that take their value from the environment
 * at the first query, unless a setter has stored one before.
 */
#include "platform/log/logger.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/log/detail/output.h"

#if defined(VF_HAVE_SYSTEMD_JOURNAL)
#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

#include <cstdio>
#endif

namespace vf::log {
namespace {

// 0 = not read from the environment yet, 1 = off, 2 = on.
std::atomic<int> debugSwitch{0};
std::atomic<int> traceSwitch{0};

// Only the exact text "1" turns a switch on; "true", "01" or an unset variable give off. The
// answer is kept, so later changes to the variable go unnoticed.
bool readSwitch(std::atomic<int>& value, const char* variable) {
  int state = value.load(std::memory_order_relaxed);
  if (state == 0) {
    const char* text = std::getenv(variable);
    state = (text != nullptr && std::strcmp(text, "1") == 0) ? 2 : 1;
    int expected = 0;
    // Replaces only the 0 state. If a setter stored a value since the load above, the exchange
    // fails, `expected` receives that value, and it wins over the environment.
    if (!value.compare_exchange_strong(expected, state)) state = expected;
  }
  return state == 2;
}

void writeWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes: if 60 of 100 go out, the next round sends the
    // remaining 40. An interrupted call is repeated with the same bytes.
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to report a failing standard error
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

#if defined(VF_HAVE_SYSTEMD_JOURNAL)
int journalPriority(Level level) {
  switch (level) {
    case Level::debug:
      return LOG_DEBUG;
    case Level::info:
      return LOG_INFO;
    case Level::notice:
      return LOG_NOTICE;
    case Level::error:
      return LOG_ERR;
    case Level::fault:
      return LOG_CRIT;
  }
  return LOG_INFO;
}

// A service's standard error may already be the journal; then the line is not sent twice.
bool standardErrorIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  struct stat status {};
  if (stream == nullptr || ::fstat(STDERR_FILENO, &status) != 0) return false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
  // The variable alone proves nothing, since a child process may inherit it with its standard
  // error redirected; device and inode must match the open descriptor.
  return device == status.st_dev && inode == status.st_ino;
}

void sendToJournal(Level level, std::string_view subsystem, std::string_view category,
                   std::string_view text) {
  // Decided once, at the first line sent; redirecting standard error later does not change it.
  static const bool skip = standardErrorIsJournal();
  if (skip) return;
  // The views need not end in a null character, so each is passed with its length. The text goes
  // in unescaped, unlike in the line on standard error.
  sd_journal_send("MESSAGE=%.*s", static_cast<int>(text.size()), text.data(), "PRIORITY=%i",
                  journalPriority(level), "VISTAFORM_SUBSYSTEM=%.*s",
                  static_cast<int>(subsystem.size()), subsystem.data(), "VISTAFORM_CATEGORY=%.*s",
                  static_cast<int>(category.size()), category.data(), nullptr);
}
#endif

}  // namespace

namespace detail {

void emitLine(Level level, std::string_view line, [[maybe_unused]] std::string_view subsystem,
              [[maybe_unused]] std::string_view category, [[maybe_unused]] std::string_view text) {
  // One write per line; the lock also keeps long lines (beyond a pipe's atomic size) whole.
  static std::mutex lock;
  {
    const std::lock_guard<std::mutex> guard(lock);
    writeWhole(STDERR_FILENO, line);
  }
#if defined(VF_HAVE_SYSTEMD_JOURNAL)
  // Runs after the lock is released, so lines of different threads may reach the journal in
  // another order than standard error.
  sendToJournal(level, subsystem, category, text);
#else
  (void)level;
#endif
}

}  // namespace detail

std::string_view toString(Level level) {
  switch (level) {
    case Level::debug:
      return "debug";
    case Level::info:
      return "info";
    case Level::notice:
      return "notice";
    case Level::error:
      return "error";
    case Level::fault:
      return "fault";
  }
  return "info";
}

bool debugLoggingEnabled() {
  return readSwitch(debugSwitch, "VISTAFORM_DEBUG");
}
void setDebugLogging(bool enabled) {
  // Stores 1 rather than 0 for off, because 0 would make the next query read the environment
  // again.
  debugSwitch.store(enabled ? 2 : 1);
}
bool tracingEnabled() {
  return readSwitch(traceSwitch, "VISTAFORM_TRACE");
}
void setTracing(bool enabled) {
  traceSwitch.store(enabled ? 2 : 1);
}

std::string formatLine(std::string_view subsystem, std::string_view category, Level level,
                       std::string_view text) {
  std::string line;
  // The fixed part needs at most 13 characters: 7 for brackets, colons, spaces and the line break,
  // and 6 for "notice". Escaped line breaks may still make the string grow.
  line.reserve(subsystem.size() + category.size() + text.size() + 16);
  line += '[';
  line += subsystem;
  line += ':';
  line += category;
  line += "] ";
  line += toString(level);
  line += ": ";
  for (const char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  line += '\n';
  return line;
}

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

void Logger::write(Level level, std::string_view text) const {
  // Checked before formatting, so a dropped message builds no string. The other levels pass
  // unconditionally.
  if (level == Level::debug && !debugLoggingEnabled()) return;
  detail::emitLine(level, formatLine(subsystem_, category_, level, text), subsystem_, category_,
                   text);
}

}  // namespace vf::log
