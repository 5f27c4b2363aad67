#pragma once
// Numbered names of the program's output files, so that no earlier output
// is overwritten.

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

// An output file being written whose name no longer leads to it (removed,
// or the name now holds another file, a directory or a link) would end
// where nobody can reach it. Its buffered bytes are written out, and when
// it has been taken away all of it is written again under the first free
// name of its stem, claimed afresh as above, where it goes on. The new
// name; nothing when the file is still where it was (or closed). A file
// that cannot be written again is a failure that says so, in the step in
// force.
std::optional<std::string> keepReachable(std::unique_ptr<TextFile>& file);
std::optional<std::string> keepReachable(std::unique_ptr<RecordFile>& file);

}  // namespace trevol
