#include "lists/rin_lists.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>
#include <vector>

#include "core/step_numbers.h"
#include "lists/output_file_names.h"

namespace trevol {
namespace {

// The focus file is opened with records of one byte: the byte at offset
// 41 + rin div 8 is record 42 + rin div 8.
constexpr std::int64_t kFirstBitmapRecord = static_cast<std::int64_t>(kFocusNameLength) + 1;
// "DECLST", "AHNLST".
constexpr std::size_t kListStemLength = 6;

// The whole new focus file: the name padded with spaces to 41 bytes, then
// an empty bitmap. The name never marks a RIN: line input takes no more
// than the field holds, and the copy takes no more either.
std::vector<std::uint8_t> emptyFocusFile(const std::string& focusName) {
  std::vector<std::uint8_t> bytes(kFocusFileLength, 0);
  std::fill_n(bytes.begin(), kFocusNameLength, static_cast<std::uint8_t>(' '));
  std::size_t kept = std::min(focusName.size(), kFocusNameLength);
  std::copy_n(focusName.begin(), kept, bytes.begin());
  return bytes;
}

// The RIN as a printed number (" 143 "), written into a small buffer: a
// list gets one line for every entry of a chart.
class RinLine {
 public:
  explicit RinLine(Rin rin) {
    text_[0] = ' ';
    char* end = std::to_chars(text_.data() + 1, text_.data() + text_.size() - 1, rin).ptr;
    *end = ' ';
    length_ = static_cast<std::size_t>(end + 1 - text_.data());
  }
  operator std::string_view() const { return {text_.data(), length_}; }

 private:
  std::array<char, 8> text_{};
  std::size_t length_ = 0;
};

void writeEmptyFocusFile(RecordFile& focus, const std::string& focusName) {
  StepScope scope(step_number::kCreateFocusFile);
  std::vector<std::uint8_t> bytes = emptyFocusFile(focusName);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    focus.write(static_cast<std::int64_t>(i) + 1, std::span<const std::uint8_t>(&bytes[i], 1));
  }
  // On disk whole from the moment it is announced.
  focus.flush();
}

}  // namespace

ClaimedList ClaimedList::claim(FileSystem& files, const std::string& pafDirectory, std::string_view stem) {
  return of(claimOutputTextFile(files, pafDirectory, stem));
}

ClaimedList ClaimedList::claimNamed(FileSystem& files, const std::string& path) {
  return of(files.openTextFile(path, TextMode::Create));
}

ClaimedList ClaimedList::of(std::unique_ptr<TextFile> file) {
  ClaimedList list;
  list.name_ = file->path();
  // From the moment it is claimed the list fails in the step of appending
  // a RIN, as its writes do.
  StepScope scope(step_number::kAppendRin);
  list.identity_ = file->status();
  file->close();
  return list;
}

RinSaver ClaimedList::open(FileSystem& files) const {
  if (holdsClaimedFile(files)) return RinSaver(files.reopenTextFile(name_, identity_), currentStep());
  std::string directory = name_.substr(0, name_.size() - baseName().size());
  return RinSaver(claimOutputTextFile(files, directory, baseName().substr(0, kListStemLength)), currentStep());
}

bool ClaimedList::holdsClaimedFile(FileSystem& files) const {
  std::optional<FileStatus> named = files.status(name_, FileSystem::Links::NoFollow);
  return named && named->kind == FileStatus::Kind::Regular && named->device == identity_.device &&
         named->inode == identity_.inode && named->linkCount == 1;
}

std::string ClaimedList::baseName() const { return name_.substr(name_.rfind(kDirectorySeparator) + 1); }

std::unique_ptr<RecordFile> createFocusFile(FileSystem& files, const std::string& pafDirectory,
                                            const std::string& focusName) {
  // Records of one byte, as the saver marks them: the byte at offset
  // 41 + rin div 8 is record 42 + rin div 8.
  std::unique_ptr<RecordFile> focus;
  {
    StepScope scope(step_number::kPickOutputName);
    focus = claimOutputRecordFile(files, pafDirectory, "IFOCUS", 1);
  }
  writeEmptyFocusFile(*focus, focusName);
  return focus;
}

std::unique_ptr<RecordFile> createFocusFileAt(FileSystem& files, const std::string& path,
                                              const std::string& focusName) {
  StepScope scope(step_number::kCreateFocusFile);
  std::unique_ptr<RecordFile> focus = files.createRecordFile(path, 1);
  if (!focus) fail(error_code::kPathAccessError, FailureDetail::ofReason("create", path, "the name is taken"));
  writeEmptyFocusFile(*focus, focusName);
  return focus;
}

RinSaver::RinSaver(std::unique_ptr<TextFile> list, StepNumber step) : list_(std::move(list)), step_(step) {}

RinSaver::RinSaver(std::unique_ptr<RecordFile> focus, StepNumber step) : focus_(std::move(focus)), step_(step) {}

RinSaver::~RinSaver() {
  try {
    close();
  } catch (const Failure&) {
    // A destructor cannot report: it runs while a failure or the end of
    // the program passes through the chart. What reached the disk stays.
  }
}

std::string RinSaver::name() const {
  if (list_) return list_->path();
  if (focus_) return focus_->path();
  return "";
}

void RinSaver::appendToList(Rin rin) {
  StepScope scope(step_);
  list_->writeLine(RinLine(rin));
}

void RinSaver::markInFocusFile(Rin rin) {
  StepScope scope(step_);
  markFocusBit(rin);
}

std::optional<WrittenAgain> RinSaver::keepOnDisk() { return keepOnDisk(true); }

std::optional<WrittenAgain> RinSaver::keepOnDiskAtPageEnd() { return keepOnDisk(watch_.lookUpDue()); }

std::optional<WrittenAgain> RinSaver::keepOnDisk(bool lookUpName) {
  StepScope scope(step_);
  if (list_) {
    if (lookUpName) return keepReachable(list_);
    list_->flush();
    return std::nullopt;
  }
  if (!focus_) return std::nullopt;
  // A bitmap unchanged since it went to disk is not written again.
  if (!marksSinceFlush_ && (!lookUpName || focus_->reachableByName())) return std::nullopt;
  std::optional<WrittenAgain> moved;
  if (lookUpName) {
    moved = keepReachable(focus_);
  } else {
    focus_->flush();
  }
  marksSinceFlush_ = false;
  // The marks after this one change the bitmap in one buffered run again.
  if (bitmapRead_) bufferBitmap();
  return moved;
}

std::optional<WrittenAgain> RinSaver::keepFileReachable() {
  StepScope scope(step_);
  if (list_) return keepReachable(list_);
  if (focus_) return keepReachable(focus_);
  return std::nullopt;
}

std::optional<WrittenAgain> RinSaver::close() {
  std::optional<WrittenAgain> moved = keepFileReachable();
  StepScope scope(step_);
  std::unique_ptr<TextFile> list = std::move(list_);
  std::unique_ptr<RecordFile> focus = std::move(focus_);
  if (list) list->close();
  if (focus) focus->close();
  return moved;
}

void RinSaver::readBitmap() {
  focus_->readRecords(kFirstBitmapRecord, bitmap_);
  bitmapRead_ = true;
  bufferBitmap();
}

// The bitmap is written back as one buffered run of records, so that every
// mark after it changes a byte of that run in memory and the file is written
// once at the next flush.
void RinSaver::bufferBitmap() { focus_->writeRecords(kFirstBitmapRecord, bitmap_); }

// A RIN already marked costs no write.
void RinSaver::markFocusBit(Rin rin) {
  if (!bitmapRead_) readBitmap();
  std::uint8_t& bits = bitmap_[rin / 8];
  auto bit = static_cast<std::uint8_t>(1u << (rin % 8));
  if ((bits & bit) != 0) return;
  bits = static_cast<std::uint8_t>(bits | bit);
  marksSinceFlush_ = true;
  focus_->write(kFirstBitmapRecord + rin / 8, std::array<std::uint8_t, 1>{bits});
}

}  // namespace trevol
