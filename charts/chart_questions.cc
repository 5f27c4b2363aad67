/*
 * Asks on the console whether RINs are printed and whether they are saved, and turns the answers
 * into a ChartRequest. A yes to saving leads on to the choice between a text list and a focus
 * file. Fields that no question touches keep their defaults.
 */
#include "charts/chart_questions.h"

#include "core/step_numbers.h"
#include "platform/key_decoder.h"

namespace trevol {
namespace {

constexpr int kQuestionColumn = 13;

bool askYesNo(Console& console, std::string_view question) {
  console.printMarkedAt(kQuestionColumn, question);
  return console.waitForChoice("YN") == 'Y';
}

void chooseListKind(SessionContext& context, ChartKind chart, ChartRequest& request) {
  Console& console = context.console;
  console.printMarkedAt(kQuestionColumn, "Do you want a <{T}>ext or a <{F}>ocus file ? ");
  console.endLine();
  if (console.waitForChoice("TF") == 'F') {
    // No file is claimed for a focus file here, so announcedList stays as it was constructed.
    request.listKind = ListKind::Focus;
    return;
  }
  bool descendant = chart == ChartKind::Descendant;
  request.listKind = descendant ? ListKind::DescendantList : ListKind::AhnentafelList;
  {
    // The scope closes right after the claim, so the screen output below does not run under this
    // step.
    StepScope scope(step_number::kMainMenuListName);
    request.announcedList =
        ClaimedList::claim(context.files, context.settings.pafDirectory, descendant ? "DECLST" : "AHNLST");
  }
  console.endLine();
  // The screen texts are kept letter for letter, as users know them.
  console.printAt(kQuestionColumn, "Your RIN list will be save in ");
  console.printBright(screenTextOfTyped(request.announcedList.name()));
  console.endLine();
  console.printAt(kQuestionColumn, "Press any key to continue ...");
  console.readLine(kUnusedAnswer);
}

}  // namespace

ChartRequest askChartQuestions(SessionContext& context, ChartKind chart) {
  ChartRequest request;
  Console& console = context.console;
  console.endLine();
  request.printRins = askYesNo(console, "Do you want to print RIN numbers on the chart [{Y}/N] ? ");
  console.endLine();
  // On N the request keeps ListKind::None.
  if (askYesNo(console, "Do you want to save RIN numbers to disk file [{Y}/N] ? ")) {
    chooseListKind(context, chart, request);
  }
  return request;
}

}  // namespace trevol
