#pragma once
// Numbered names of the program's output files, so that no earlier output
// is overwritten.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace trevol {

// Output files are named in the PAF directory by the stem, a counter with
// at least two digits and ".DAT". The first free name is claimed: a name is
// free when nothing has it or it holds an empty regular file (left by an
// earlier run); a file with contents, a link, a FIFO, a device or a
// directory holds it. The claimed file is returned open and empty.
std::unique_ptr<TextFile> claimOutputTextFile(FileSystem& files, const std::string& pafDirectory,
                                              std::string_view stem);
// The name, without its directory, that claimOutputTextFile would claim
// now, without claiming it: the name a chart file would have.
std::string firstFreeOutputName(const FileSystem& files, const std::string& pafDirectory, std::string_view stem);
std::unique_ptr<RecordFile> claimOutputRecordFile(FileSystem& files, const std::string& pafDirectory,
                                                  std::string_view stem, std::size_t recordLength);

// A file written again under a new name: the name it was taken away from
// and the name that holds all of it now.
struct WrittenAgain {
  std::string lost;
  std::string now;

  bool operator==(const WrittenAgain&) const = default;
};

// An output file being written whose name no longer leads to it (removed,
// or the name now holds another file, a directory or a link) would end
// where nobody can reach it. Its buffered bytes are written out, and when
// it has been taken away all of it is written again under the first free
// name of its stem, claimed afresh as above, where it goes on. The lost
// and the new name; nothing when the file is still where it was (or
// closed). A file that cannot be written again is a failure that says so,
// in the step in force.
std::optional<WrittenAgain> keepReachable(std::unique_ptr<TextFile>& file);
std::optional<WrittenAgain> keepReachable(std::unique_ptr<RecordFile>& file);

// When a file a chart writes has its name looked up at the end of a page.
// The look-up costs more than the page's write does (a chart of a million
// entries has some 30,000 pages), so it is made at the first page end at
// least kNameLookUpInterval after the last one (the first page end always
// makes one), and keepReachable at the close makes the last. A file taken
// away is then noticed within a tenth of a second of the chart's work, and
// never later than its close.
class NameWatch {
 public:
  static constexpr std::chrono::milliseconds kNameLookUpInterval{100};
  // Whether the name is to be looked up now; it counts as looked up.
  bool lookUpDue();

 private:
  std::optional<std::chrono::steady_clock::time_point> lastLookUp_;
};

// At the end of a page: the buffered bytes written out, and the file kept
// reachable as keepReachable does when `watch` says the look-up is due.
std::optional<WrittenAgain> keepReachableAtPageEnd(std::unique_ptr<TextFile>& file, NameWatch& watch);

}  // namespace trevol
