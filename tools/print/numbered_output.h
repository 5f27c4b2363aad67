#pragma once
// The -o name of trevol-print that keeps every chart of a session: a run
// of '#' in the file's name stands for a number with as many digits, and
// the PDF takes the first number from 0 on whose file does not exist yet
// (chart-##.pdf: chart-00.pdf, chart-01.pdf, ...), as the program's own
// chart files take the first free number of their names.

#include <optional>
#include <string>

#include "platform/signals.h"

namespace trevol::print {

// Whether the name's last component holds a run of '#'.
bool isNumberedPattern(const std::string& name);

// The name of the pattern's first free number, claimed by creating it as
// an empty file (O_EXCL), so that a trevol-print running at the same time
// takes the next number; the PDF then replaces that empty file. A claim
// that is not kept (the PDF failed, or there was nothing to print, or a
// signal ended the command) removes the empty file again.
class NumberedOutput {
 public:
  // Nothing, with errno set, when no number is free (EEXIST) or the file
  // cannot be made.
  static std::optional<NumberedOutput> claim(const std::string& pattern);

  NumberedOutput(NumberedOutput&& other) noexcept;
  NumberedOutput& operator=(NumberedOutput&&) = delete;
  ~NumberedOutput();

  const std::string& name() const { return name_; }
  // The PDF is about to take the name: a signal no longer removes the
  // file, which may be the finished PDF by then. Called with the ending
  // signals held until the PDF has taken the name.
  void unwatch() noexcept { watch_.forget(); }
  // The PDF has taken the name.
  void keep() { kept_ = true; }

 private:
  NumberedOutput(std::string name, WatchedTemporaryFile watch) : name_(std::move(name)), watch_(std::move(watch)) {}

  std::string name_;
  WatchedTemporaryFile watch_;
  bool kept_ = false;
};

}  // namespace trevol::print
