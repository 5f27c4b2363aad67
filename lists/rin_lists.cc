#include "lists/rin_lists.h"

#include <algorithm>
#include <array>
#include <vector>

#include "lists/output_file_names.h"
#include "core/numbers.h"
#include "core/step_numbers.h"

namespace trevol {
namespace {

constexpr int kFocusPromptColumn = 13;
constexpr std::size_t kFocusBitmapOffset = kFocusNameLength;

// The whole new focus file: the name padded with spaces to 41 bytes, then
// an empty bitmap. A longer name is cut so that it never marks a RIN.
std::vector<std::uint8_t> emptyFocusFile(const std::string& focusName) {
  std::vector<std::uint8_t> bytes(kFocusFileLength, 0);
  std::fill_n(bytes.begin(), kFocusNameLength, static_cast<std::uint8_t>(' '));
  std::size_t kept = std::min(focusName.size(), kFocusNameLength);
  std::copy_n(focusName.begin(), kept, bytes.begin());
  return bytes;
}

}  // namespace

void appendRinToList(FileSystem& files, const std::string& name, Rin rin) {
  std::unique_ptr<TextFile> list = files.openTextFile(name, TextMode::Append, step_number::kAppendRin);
  list->writeLine(printedNumber(rin));
  list->close();
}

void createFocusFile(SessionContext& context) {
  Console& console = context.console;
  console.printAt(kFocusPromptColumn, "Enter name for Focus File: ");
  std::string focusName = console.readLine();
  std::unique_ptr<RecordFile> focus =
      claimOutputRecordFile(context.files, context.settings.pafDirectory, "IFOCUS", kFocusFileLength,
                            step_number::kPickOutputName, step_number::kCreateFocusFile);
  const std::string& fileName = focus->path();
  console.endLine();
  console.printAt(kFocusPromptColumn, "Creating " + fileName + " (" + focusName + ")");
  console.endLine();

  focus->write(1, emptyFocusFile(focusName));
  focus->close();
  context.settings.listFileName = fileName;
}

void markFocusRin(FileSystem& files, const std::string& name, Rin rin) {
  std::unique_ptr<RecordFile> focus =
      files.openRecordFile(name, 1, Access::ReadWrite, step_number::kMarkFocusRin);
  // One-byte records: the byte at offset 41 + rin div 8 is record 42 + rin div 8.
  std::int64_t record = static_cast<std::int64_t>(kFocusBitmapOffset + rin / 8) + 1;
  std::array<std::uint8_t, 1> byte{};
  focus->read(record, byte);
  byte[0] = static_cast<std::uint8_t>(byte[0] | (1u << (rin % 8)));
  focus->write(record, byte);
  focus->close();
}

}  // namespace trevol
