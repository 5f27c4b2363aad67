#include "lists/rin_lists.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "lists/output_file_names.h"
#include "core/step_numbers.h"
#include "platform/key_decoder.h"

namespace trevol {
namespace {

constexpr int kFocusPromptColumn = 13;
// A longer name is refused as it is typed, rather than cut.
constexpr LineField kFocusNameField{LineForm::CodePage, kFocusNameLength};
// The focus file is opened with records of one byte: the byte at offset
// 41 + rin div 8 is record 42 + rin div 8.
constexpr std::int64_t kFirstBitmapRecord = static_cast<std::int64_t>(kFocusNameLength) + 1;
constexpr std::int64_t kLastBitmapRecord = static_cast<std::int64_t>(kFocusFileLength);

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

void createFocusFile(SessionContext& context) {
  Console& console = context.console;
  console.printAt(kFocusPromptColumn, "Enter name for Focus File: ");
  std::string focusName = console.readLine(kFocusNameField);
  std::unique_ptr<RecordFile> focus =
      claimOutputRecordFile(context.files, context.settings.pafDirectory, "IFOCUS", kFocusFileLength,
                            step_number::kPickOutputName, step_number::kCreateFocusFile);
  const std::string& fileName = focus->path();
  console.endLine();
  console.printAt(kFocusPromptColumn, "Creating " + screenTextOfTyped(fileName) + " (" + focusName + ")");
  console.endLine();

  focus->write(1, emptyFocusFile(focusName));
  focus->close();
  context.settings.listFileName = fileName;
}

RinSaver::RinSaver(FileSystem& files, const RunSettings& settings)
    : files_(files), kind_(settings.listKind), name_(settings.listFileName) {}

RinSaver::~RinSaver() {
  try {
    close();
  } catch (const Failure&) {
    // A destructor cannot report: it runs while a failure or the end of
    // the program passes through the chart. What reached the disk stays.
  }
}

void RinSaver::save(Rin rin) {
  switch (kind_) {
    case ListKind::None:
      return;
    case ListKind::DescendantList:
    case ListKind::AhnentafelList:
      if (!list_) open();
      list_->writeLine(RinLine(rin));
      return;
    case ListKind::Focus:
      if (!focus_) open();
      markFocusBit(rin);
      return;
  }
}

void RinSaver::close() {
  std::unique_ptr<TextFile> list = std::move(list_);
  std::unique_ptr<RecordFile> focus = std::move(focus_);
  if (list) list->close();
  if (focus) focus->close();
}

void RinSaver::open() {
  if (kind_ != ListKind::Focus) {
    list_ = files_.openTextFile(name_, TextMode::Append, step_number::kAppendRin);
    return;
  }
  focus_ = files_.openRecordFile(name_, 1, Access::ReadWrite, step_number::kMarkFocusRin);
  // The bitmap is read once into memory and written back as one buffered
  // run of records; a RIN whose bit is already set changes nothing.
  std::array<std::uint8_t, 1> byte{};
  for (std::int64_t record = kFirstBitmapRecord; record <= kLastBitmapRecord; ++record) {
    focus_->read(record, byte);
    focus_->write(record, byte);
    bitmap_[static_cast<std::size_t>(record - kFirstBitmapRecord)] = byte[0];
  }
}

void RinSaver::markFocusBit(Rin rin) {
  std::uint8_t& bits = bitmap_[rin / 8];
  auto bit = static_cast<std::uint8_t>(1u << (rin % 8));
  if ((bits & bit) != 0) return;
  bits = static_cast<std::uint8_t>(bits | bit);
  focus_->write(kFirstBitmapRecord + rin / 8, std::array<std::uint8_t, 1>{bits});
}

}  // namespace trevol
