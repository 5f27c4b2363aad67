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
#include "lists/output_file_names.h"
#include "paf/records.h"
#include "platform/file_system.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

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

// A text RIN list claimed under its name before the chart that fills it
// starts, so that the name can be announced: the empty file is created and
// closed, and the claim is its name and identity, a value the chart is
// given. The chart opens the name again and uses it only while it still
// holds that same file under no other name.
class ClaimedList {
 public:
  ClaimedList() = default;
  // Claims the first free numbered name, in the step in force.
  static ClaimedList claim(FileSystem& files, const std::string& pafDirectory, std::string_view stem);
  // Claims the name given, created empty: for a list named by its user.
  static ClaimedList claimNamed(FileSystem& files, const std::string& path);

  bool claimed() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  // The saver that writes the list, in the step in force. When the name no
  // longer holds the claimed file (it was removed or replaced while
  // closed), the list is claimed afresh under the next free name of its
  // stem, which the saver's name then tells; nothing is written to what the
  // name holds now, and nothing is lost, as nothing had been written.
  RinSaver open(FileSystem& files) const;
  // Whether the name still holds the file claimed, as open finds it.
  bool holdsClaimedFile(FileSystem& files) const;

 private:
  static ClaimedList of(std::unique_ptr<TextFile> file);
  std::string baseName() const;

  std::string name_;
  FileStatus identity_;
};

// Picks the focus file's name with the stem "IFOCUS", writes the empty
// focus file (the name padded or cut to 41 bytes, an empty bitmap) and
// returns it open, for the chart to mark its RINs in.
std::unique_ptr<RecordFile> createFocusFile(FileSystem& files, const std::string& pafDirectory,
                                            const std::string& focusName);
// The same under the name given, which is created anew.
std::unique_ptr<RecordFile> createFocusFileAt(FileSystem& files, const std::string& path, const std::string& focusName);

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
  // Inline: a chart saves every RIN it lists, most often to nothing.
  void save(Rin rin) {
    if (list_) {
      appendToList(rin);
    } else if (focus_) {
      markInFocusFile(rin);
    }
  }
  // Puts what is buffered on disk; a file taken away meanwhile is written
  // again under a new name (keepReachable), which is returned with the
  // name it was lost under.
  std::optional<WrittenAgain> keepOnDisk();
  // The same at the end of a chart's page: what is buffered goes to disk,
  // and the name is looked up when the saver's NameWatch says it is due.
  std::optional<WrittenAgain> keepOnDiskAtPageEnd();
  // Keeps the file on disk as keepOnDisk does, then closes it.
  std::optional<WrittenAgain> close();

 private:
  std::optional<WrittenAgain> keepOnDisk(bool lookUpName);
  std::optional<WrittenAgain> keepFileReachable();
  void appendToList(Rin rin);
  void markInFocusFile(Rin rin);
  void readBitmap();
  void bufferBitmap();
  void markFocusBit(Rin rin);

  std::unique_ptr<TextFile> list_;
  std::unique_ptr<RecordFile> focus_;
  StepNumber step_{0};
  bool bitmapRead_ = false;
  bool marksSinceFlush_ = false;
  NameWatch watch_;
  // The focus file's bitmap as written to it, so that a RIN already marked
  // costs no write.
  std::array<std::uint8_t, kFocusFileLength - kFocusNameLength> bitmap_{};
};

}  // namespace trevol
