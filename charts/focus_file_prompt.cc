/*
 * Gets the open focus file for a chart, either by asking at the console or from answers given
 * beforehand, and passes sole ownership to the caller.
 */
#include "charts/focus_file_prompt.h"

#include <string>

#include "lists/rin_lists.h"
#include "platform/key_decoder.h"

namespace trevol {
namespace {

constexpr int kFocusPromptColumn = 13;
// A longer name is refused as it is typed, rather than cut.
constexpr LineField kFocusNameField{LineForm::CodePage, kFocusNameLength};

}  // namespace

std::unique_ptr<RecordFile> askForFocusFile(SessionContext& context) {
  Console& console = context.console;
  console.printAt(kFocusPromptColumn, "Enter name for Focus File: ");
  std::string focusName = console.readLine(kFocusNameField);
  std::unique_ptr<RecordFile> focus = createFocusFile(context.files, context.settings.pafDirectory, focusName);
  console.endLine();
  // The path is known only once the file exists, so this follows the creation and shows it beside
  // the typed name.
  console.printAt(kFocusPromptColumn, "Creating " + screenTextOfTyped(focus->path()) + " (" + focusName + ")");
  console.endLine();
  return focus;
}

std::unique_ptr<RecordFile> givenFocusFile(SessionContext& context, const GivenOutputs& given, bool firstLine) {
  // Only the first line uses focusName; later calls reopen by path and rely on this one having
  // created the file.
  if (firstLine) return createFocusFileAt(context.files, given.focusFile, given.focusName);
  StepScope scope(step_number::kCreateFocusFile);
  return context.files.openRecordFile(given.focusFile, 1, Access::ReadWrite);
}

}  // namespace trevol
