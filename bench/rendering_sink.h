#pragma once
// A console backend that shows the screen model as the terminal backend
// does, for the benchmarks that time a screen rendered.

#include <chrono>
#include <cstdint>
#include <optional>

#include "bench/harness.h"
#include "platform/renderer.h"
#include "testing/scripted_console.h"

namespace trevol::bench {

// Shows the screen model as the terminal backend does, about 30 times a
// second with the clock read every 8th change, drawing into a sink that
// only counts the bytes.
class RenderingSink final : public ConsoleBackend {
 public:
  explicit RenderingSink(testing::ScriptedBackend& keys) : keys_(keys) {}
  Key waitKey(const ScreenModel& screen) override {
    draw(screen);
    return keys_.waitKey(screen);
  }
  void screenChanged(const ScreenModel& screen) override {
    if (drawDue()) draw(screen);
  }
  std::int64_t bytes() const { return bytes_; }

 private:
  static constexpr Clock::duration kDrawInterval = std::chrono::milliseconds(33);
  static constexpr int kChangesPerClockCheck = 8;
  int changesSinceClockCheck_ = 0;
  bool drawDue() {
    if (++changesSinceClockCheck_ < kChangesPerClockCheck) return false;
    changesSinceClockCheck_ = 0;
    return Clock::now() - lastDraw_ >= kDrawInterval;
  }
  void draw(const ScreenModel& screen) {
    Rendering rendering = renderScreen(drawn_, screen);
    bytes_ += static_cast<std::int64_t>(rendering.bytes.size());
    drawn_ = std::move(rendering.frame);
    lastDraw_ = Clock::now();
  }

  testing::ScriptedBackend& keys_;
  std::optional<DrawnFrame> drawn_;
  Clock::time_point lastDraw_{};
  std::int64_t bytes_ = 0;
};

// Whether a benchmark shows its screens through the terminal renderer.
enum class Screen { ScriptedOnly, Rendered };

}  // namespace trevol::bench
