#pragma once
// RIN list files (one RIN per line) and focus files (a named bitmap of
// RINs 0 to 65535).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/step_numbers.h"
#include "paf/records.h"
#include "platform/files.h"

namespace trevol {

// How the RINs of a chart are saved.
enum class ListKind {
  None,
  DescendantList,  // text RIN list, stem "DECLST"
  AhnentafelList,  // text RIN list, stem "AHNLST"
  Focus,           // focus file, stem "IFOCUS"
};

inline constexpr std::size_t kFocusNameLength = 41;
inline constexpr std::size_t kFocusFileLength = 8233;

class RinSaver;

// A text RIN list claimed under its numbered name before the chart that
// fills it starts, so that the name can be announced. The list is written
// through the descriptor that claimed it; when every file has been closed
// since (the search screen closes them all), the name is opened again and
// used only while it still holds that same file under no other name.
class ClaimedList {
 public:
  ClaimedList() = default;
  // Claims the first free name, in the step in force.
  static ClaimedList claim(FileSystem& files, const std::string& pafDirectory, std::string_view stem);

  bool claimed() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }
  // The saver that writes the list; afterwards nothing is claimed. When
  // the name no longer holds the claimed file (it was removed or replaced
  // while closed), the list is claimed afresh under the next free name of
  // its stem, which the saver's name then tells; nothing is written to what
  // the name holds now. The list is written in the step of appending a RIN;
  // a list opened again here is written in the step in force now, the step
  // that took it.
  RinSaver take(FileSystem& files);
  // Whether take claimed the list afresh (the name it has may be the same
  // again, when the file had been removed).
  bool claimedAfresh() const { return claimedAfresh_; }

 private:
  bool stillHoldsClaimedFile(FileSystem& files) const;
  std::string baseName() const;

  std::unique_ptr<TextFile> file_;
  std::string name_;
  FileStatus identity_;
  bool claimedAfresh_ = false;
};

// Picks the focus file's name with the stem "IFOCUS", writes the empty
// focus file (the name padded or cut to 41 bytes, an empty bitmap) and
// returns it open, for the chart to mark its RINs in.
std::unique_ptr<RecordFile> createFocusFile(FileSystem& files, const std::string& pafDirectory,
                                            const std::string& focusName);

// Where a chart saves the RINs it lists: a text list grows by one line
// (" 143 " CR LF) per RIN, a focus file gets the RIN's bit set with every
// other byte unchanged. The file is handed over open and written through
// that descriptor until the saver closes it. Lines and the focus file's
// bitmap are buffered; they go to disk when the chart asks (at the end of
// each of its pages), when the saver closes, when it is destroyed (a
// failure or the end of the program passing through the chart) and
// whenever the files are flushed, so the disk always holds whole lines or a
// whole focus file.
class RinSaver {
 public:
  // Saves nothing.
  RinSaver() = default;
  // The saver's writes and its closing are in `step`: by default the step
  // of appending a RIN for a list, of creating the focus file for a focus
  // file.
  explicit RinSaver(std::unique_ptr<TextFile> list, StepNumber step = step_number::kAppendRin);
  explicit RinSaver(std::unique_ptr<RecordFile> focus, StepNumber step = step_number::kCreateFocusFile);
  RinSaver(RinSaver&&) = default;
  RinSaver& operator=(RinSaver&&) = delete;
  ~RinSaver();

  // The file's name; empty when nothing is saved.
  std::string name() const;
  void save(Rin rin);
  // Puts what is buffered on disk; a file taken away meanwhile is written
  // again under a new name (keepReachable), which is returned.
  std::optional<std::string> keepOnDisk();
  // Keeps the file on disk as keepOnDisk does, then closes it.
  std::optional<std::string> close();

 private:
  std::optional<std::string> keepFileReachable();
  void readBitmap();
  void bufferBitmap();
  void markFocusBit(Rin rin);

  std::unique_ptr<TextFile> list_;
  std::unique_ptr<RecordFile> focus_;
  StepNumber step_{0};
  bool bitmapRead_ = false;
  bool marksSinceFlush_ = false;
  // The focus file's bitmap as written to it, so that a RIN already marked
  // costs no write.
  std::array<std::uint8_t, kFocusFileLength - kFocusNameLength> bitmap_{};
};

}  // namespace trevol
