#include "tools/print/numbered_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace trevol::print {

namespace {

// A longer run of '#' still counts with this many digits: more numbers than
// this are more files than a directory is searched through.
constexpr std::size_t kMostDigits = 6;

struct NumberRun {
  std::size_t at = 0;
  std::size_t length = 0;
};

// The last run of '#' in the name's last component.
std::optional<NumberRun> numberRunOf(const std::string& name) {
  std::string::size_type slash = name.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string::size_type last = name.rfind('#');
  if (last == std::string::npos || last < start) return std::nullopt;
  std::size_t first = last;
  while (first > start && name[first - 1] == '#') --first;
  return NumberRun{first, last + 1 - first};
}

std::string numberedName(const std::string& pattern, const NumberRun& run, std::size_t digits, unsigned long number) {
  std::string text = std::to_string(number);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  std::string name = pattern;
  name.replace(run.at, run.length, text);
  return name;
}

}  // namespace

bool isNumberedPattern(const std::string& name) { return numberRunOf(name).has_value(); }

std::optional<NumberedOutput> NumberedOutput::claim(const std::string& pattern) {
  std::optional<NumberRun> run = numberRunOf(pattern);
  if (!run) {
    errno = EINVAL;
    return std::nullopt;
  }
  std::size_t digits = std::min(run->length, kMostDigits);
  unsigned long numbers = 1;
  for (std::size_t i = 0; i < digits; ++i) numbers *= 10;
  for (unsigned long number = 0; number < numbers; ++number) {
    std::string name = numberedName(pattern, *run, digits, number);
    // The empty file is the signal handler's to remove from its making on.
    EndingSignalsHeld held;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      ::close(fd);
      WatchedTemporaryFile watch(name);
      return NumberedOutput(std::move(name), std::move(watch));
    }
    if (errno != EEXIST) return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

NumberedOutput::NumberedOutput(NumberedOutput&& other) noexcept
    : name_(std::move(other.name_)), watch_(std::move(other.watch_)), kept_(other.kept_) {
  other.kept_ = true;
}

// Only the empty file of the claim is removed: a file that holds anything
// is no longer the claim's.
NumberedOutput::~NumberedOutput() {
  if (kept_ || name_.empty()) return;
  struct stat status {};
  if (::lstat(name_.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) ::unlink(name_.c_str());
}

}  // namespace trevol::print
