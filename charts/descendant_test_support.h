#pragma once
// Fixtures for the descendant chart tests: a console whose backend also
// records every change of one screen row (the running count of the
// collection pass shows there between key waits), and a session over a
// temporary PAF directory with an index written record by record.

#include <deque>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "platform/console.h"
#include "core/context.h"
#include "session/error_handler.h"
#include "testing/captured_printer.h"
#include "testing/scripted_console.h"
#include "testing/temp_dir.h"
#include "writer/paf_writer.h"

namespace trevol::testing {

class RecordingBackend final : public ConsoleBackend {
 public:
  explicit RecordingBackend(int watchedRow) : watchedRow_(watchedRow) {}

  Key waitKey(const ScreenModel& screen) override { return keys_.waitKey(screen); }
  void screenChanged(const ScreenModel& screen) override {
    std::string row = trimmedRow(screen, watchedRow_);
    if (history_.empty() || history_.back() != row) history_.push_back(row);
  }

  void press(std::string_view keys) {
    for (char ch : keys) keys_.push(Key::character(static_cast<unsigned char>(ch)));
  }
  void typeLine(std::string_view line) {
    press(line);
    keys_.push(Key::character(kEnterKey));
  }
  std::size_t keysLeft() const { return keys_.keysLeft(); }
  const std::vector<ScreenModel>& waits() const { return keys_.waits(); }
  // The watched row each time it changed.
  const std::vector<std::string>& history() const { return history_; }

 private:
  ScriptedBackend keys_;
  int watchedRow_;
  std::vector<std::string> history_;
};

inline std::string indexFileBytes(const std::vector<IndexRecord>& records) {
  std::string bytes;
  for (const IndexRecord& record : records) {
    IndexRecordBytes encoded = encodeIndexRecord(record);
    bytes.append(encoded.begin(), encoded.end());
  }
  return bytes;
}

class DescendantSession {
 public:
  DescendantSession()
      : backend_(8),
        console_(backend_),
        errors_(console_, files_, printer_, settings_),
        context_{console_, files_, printer_, errors_, settings_} {
    settings_.pafDirectory = dir_.withSeparator();
    settings_.individualFile = dir_.file("indiv2.dat");
    settings_.familyFile = dir_.file("marr2.dat");
    settings_.nameFile = dir_.file("name2.dat");
    settings_.indexFile = dir_.file("trevol.idx");
    settings_.chartKind = ChartKind::Descendant;
  }

  void write(const writer::PafDatabase& db, const std::vector<IndexRecord>& index) {
    db.write(dir_.path());
    dir_.write("trevol.idx", indexFileBytes(index));
  }

  TempDir dir_;
  RecordingBackend backend_;
  Console console_;
  FileSystem files_;
  CapturedPrinter printer_;
  RunSettings settings_;
  ErrorHandler errors_;
  SessionContext context_;
};

}  // namespace trevol::testing
