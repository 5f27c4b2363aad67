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

}  // namespace

ClaimedList ClaimedList::claim(FileSystem& files, const std::string& pafDirectory, std::string_view stem) {
  ClaimedList list;
  list.file_ = claimOutputTextFile(files, pafDirectory, stem);
  list.name_ = list.file_->path();
  // From the moment it is claimed the list fails in the step of appending
  // a RIN, as its writes do.
  StepScope scope(step_number::kAppendRin);
  list.identity_ = list.file_->status();
  return list;
}

RinSaver ClaimedList::take(FileSystem& files) {
  std::unique_ptr<TextFile> file = std::move(file_);
  if (file && file->isOpen()) return RinSaver(std::move(file));
  file.reset();
  return RinSaver(files.reopenTextFile(name_, identity_), currentStep());
}

std::unique_ptr<RecordFile> createFocusFile(FileSystem& files, const std::string& pafDirectory,
                                            const std::string& focusName) {
  // Records of one byte, as the saver marks them: the byte at offset
  // 41 + rin div 8 is record 42 + rin div 8.
  std::unique_ptr<RecordFile> focus;
  {
    StepScope scope(step_number::kPickOutputName);
    focus = claimOutputRecordFile(files, pafDirectory, "IFOCUS", 1);
  }
  StepScope scope(step_number::kCreateFocusFile);
  std::vector<std::uint8_t> bytes = emptyFocusFile(focusName);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    focus->write(static_cast<std::int64_t>(i) + 1, std::span<const std::uint8_t>(&bytes[i], 1));
  }
  // On disk whole from the moment it is announced.
  focus->flush();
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

void RinSaver::save(Rin rin) {
  StepScope scope(step_);
  if (list_) {
    list_->writeLine(RinLine(rin));
    if (++unflushed_ < kRinsPerFlush) return;
    unflushed_ = 0;
    list_->flush();
  } else if (focus_) {
    // A RIN already marked is not lost: only new marks count.
    if (!markFocusBit(rin) || ++unflushed_ < kRinsPerFlush) return;
    unflushed_ = 0;
    focus_->flush();
    bufferBitmap();
  }
}

void RinSaver::close() {
  StepScope scope(step_);
  std::unique_ptr<TextFile> list = std::move(list_);
  std::unique_ptr<RecordFile> focus = std::move(focus_);
  if (list) list->close();
  if (focus) focus->close();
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

bool RinSaver::markFocusBit(Rin rin) {
  if (!bitmapRead_) readBitmap();
  std::uint8_t& bits = bitmap_[rin / 8];
  auto bit = static_cast<std::uint8_t>(1u << (rin % 8));
  if ((bits & bit) != 0) return false;
  bits = static_cast<std::uint8_t>(bits | bit);
  focus_->write(kFirstBitmapRecord + rin / 8, std::array<std::uint8_t, 1>{bits});
  return true;
}

}  // namespace trevol
