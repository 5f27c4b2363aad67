#pragma once
// RIN list files (one RIN per line) and focus files (a named bitmap of
// RINs 0 to 65535).

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "paf/records.h"
#include "core/context.h"

namespace trevol {

inline constexpr std::size_t kFocusNameLength = 41;
inline constexpr std::size_t kFocusFileLength = 8233;

// Asks for the focus file's name, picks the file name with the stem
// "IFOCUS", writes the empty focus file, announces it, and makes it the
// run's list file name.
void createFocusFile(SessionContext& context);

// Where a chart saves the RINs it lists: the run's RIN list or focus file,
// as the run's list kind says (None when the run saves no RINs). The file is opened at the first RIN and stays
// open, written through a buffer, until the chart closes it; a list grows
// by one line (" 143 " CR LF) per RIN, a focus file gets the RIN's bit set
// with every other byte unchanged. The buffer holds whole lines and the
// focus file's bitmap, and goes to disk when the saver closes, when it is
// destroyed (a failure or the end of the program passing through the
// chart) and whenever the files are flushed, so the disk always holds
// whole lines or a whole focus file.
class RinSaver {
 public:
  RinSaver(FileSystem& files, const RunSettings& settings);
  RinSaver(const RinSaver&) = delete;
  RinSaver& operator=(const RinSaver&) = delete;
  ~RinSaver();

  void save(Rin rin);
  void close();

 private:
  void open();
  void markFocusBit(Rin rin);

  FileSystem& files_;
  ListKind kind_;
  std::string name_;
  std::unique_ptr<TextFile> list_;
  std::unique_ptr<RecordFile> focus_;
  // The focus file's bitmap as written to it, so that a RIN already marked
  // costs no write.
  std::array<std::uint8_t, kFocusFileLength - kFocusNameLength> bitmap_{};
};

}  // namespace trevol
