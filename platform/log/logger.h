#pragma once
// Logging by subsystem and category. Each message is one whole line on standard error,
// "[subsystem:category] level: text", written with one call so that lines of different
// threads never mix; also sent to the systemd journal when the build has libsystemd.

#include <string>
#include <string_view>

namespace vf::log {

enum class Level { debug, info, notice, error, fault };

// "debug", "info", "notice", "error", "fault".
std::string_view toString(Level level);

class Logger {
 public:
  Logger(std::string subsystem, std::string category);

  // Debug lines are dropped unless debug logging is on (VISTAFORM_DEBUG=1).
  void debug(std::string_view text) const { write(Level::debug, text); }
  void info(std::string_view text) const { write(Level::info, text); }
  void notice(std::string_view text) const { write(Level::notice, text); }
  void error(std::string_view text) const { write(Level::error, text); }
  void fault(std::string_view text) const { write(Level::fault, text); }
  void write(Level level, std::string_view text) const;

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

// Process-wide switches, first read from VISTAFORM_DEBUG and VISTAFORM_TRACE ("1" is on).
bool debugLoggingEnabled();
void setDebugLogging(bool enabled);
bool tracingEnabled();
void setTracing(bool enabled);

// The line a message becomes, with its line break. Line breaks inside the text are escaped
// ("\n" as the two characters \ and n) so that one message stays one line.
std::string formatLine(std::string_view subsystem, std::string_view category, Level level,
                       std::string_view text);

}  // namespace vf::log
