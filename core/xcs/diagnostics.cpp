/*
 * Routes each diagnostic line to the calling thread's innermost capture, or to standard output
 * when that thread has none.
 */
#include "core/xcs/diagnostics.h"

#include <cstdio>

namespace vf::xcs {

namespace {
thread_local DiagnosticLineCapture* currentCapture = nullptr;
}

void printDiagnosticLine(std::string_view line) {
  if (currentCapture) {
    currentCapture->lines_.emplace_back(line);
    return;
  }
  std::string text(line);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

DiagnosticLineCapture::DiagnosticLineCapture() : previous_(currentCapture) {
  currentCapture = this;
}

DiagnosticLineCapture::~DiagnosticLineCapture() {
  // Captures must end in reverse order of creation, or this would restore the wrong one.
  currentCapture = previous_;
}

}  // namespace vf::xcs
