#pragma once
// HOME set (or unset) for the life of one test, and given back as it was.

#include <cstdlib>
#include <optional>
#include <string>

namespace trevol::testing {

class HomeVariable {
 public:
  // nullptr: HOME is not set.
  explicit HomeVariable(const char* value) {
    if (const char* before = std::getenv("HOME")) before_ = before;
    set(value);
  }
  ~HomeVariable() { set(before_ ? before_->c_str() : nullptr); }
  HomeVariable(const HomeVariable&) = delete;
  HomeVariable& operator=(const HomeVariable&) = delete;

 private:
  static void set(const char* value) {
    if (value == nullptr) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", value, 1);
    }
  }

  std::optional<std::string> before_;
};

}  // namespace trevol::testing
