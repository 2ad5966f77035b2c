#pragma once
// The lines the XCS code prints on standard output (failed element decodes, the loader's
// progress). Each line is written with one call, so lines from concurrent loads never mix.

#include <string>
#include <string_view>
#include <vector>

namespace vf::xcs {

// Writes the line and a newline to standard output, or to the calling thread's capture.
void printDiagnosticLine(std::string_view line);

// While it lives, the lines the calling thread prints are collected here instead of being
// written (for tests and tools that show them elsewhere). Captures nest; the innermost wins.
class DiagnosticLineCapture {
 public:
  DiagnosticLineCapture();
  DiagnosticLineCapture(const DiagnosticLineCapture&) = delete;
  DiagnosticLineCapture& operator=(const DiagnosticLineCapture&) = delete;
  ~DiagnosticLineCapture();

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  friend void printDiagnosticLine(std::string_view line);
  std::vector<std::string> lines_;
  DiagnosticLineCapture* previous_;
};

}  // namespace vf::xcs
