/*
 * Puts one candidate on the screen and turns the keys pressed there into an answer for the search.
 * gatherCandidate resolves the record's links and dates to texts first, so showCandidate reads no
 * file. The Y/N question, the continue-or-quit choice and the searching notice share row 10 and
 * start at different columns, so the longer text has to be blanked before a shorter one is drawn.
 */
#include "search/candidate.h"

#include "core/numbers.h"
#include "paf/dates.h"
#include "paf/names.h"

namespace trevol {
namespace {

constexpr int kQuestionRow = 10;
constexpr int kNameColumn = 25;
// From column 15, 40 blanks reach column 54, where the question mark of the Y/N question stands; a
// smaller width would leave its end on the row.
constexpr int kBlankedWidth = 40;

// The stored text of a name link, trimmed; empty for link 0 and for a link
// beyond the end of the name file, which names no text.
std::string storedNameText(const PafFiles& names, Link link) {
  if (!linkInRange(link, names.nameRecordCount())) return "";
  return trimNameText(names.name(link).text());
}

void blankQuestionRow(Console& console) {
  console.moveTo(kQuestionRow, 15);
  console.print(std::string(kBlankedWidth, ' '));
  console.endLine();
}

void showTexts(Console& console, Rin rin, const CandidateTexts& texts) {
  console.clear();
  console.moveTo(4, 10);
  console.setColour(Colour::Bright);
  console.print("RIN " + printedNumber(rin));
  console.printAt(kNameColumn, texts.displayName());
  console.endLine();
  console.setColour(Colour::Normal);
  console.printAt(kNameColumn, texts.dateLabel + texts.dateText);
  console.endLine();
}

bool isConfirmed(Console& console) {
  console.moveTo(kQuestionRow, 16);
  console.printMarked("Is this the individual you want [{Y}/N] ? ");
  console.endLine();
  return console.waitForChoice("NY") == 'Y';
}

CandidateAnswer continueOrQuit(Console& console) {
  blankQuestionRow(console);
  console.moveTo(kQuestionRow, 24);
  console.printMarked("<{C}>ontinue or <{Q}>uit ?");
  char answer = console.waitForChoice("CQ");
  blankQuestionRow(console);
  // Drawn for Q as well as for C, so the search-again menu appears with this notice still on row
  // 10.
  showSearching(console);
  return answer == 'C' ? CandidateAnswer::Continue : CandidateAnswer::SearchAgain;
}

}  // namespace

CandidateTexts gatherCandidate(const PafFiles& names, const IndividualRecord& record) {
  CandidateTexts texts;
  texts.surname = displayNameCase(storedNameText(names, record.surname()));
  texts.firstName = storedNameText(names, record.givenName(1));
  texts.secondName = storedNameText(names, record.givenName(2));
  texts.dateLabel = "Born: ";
  texts.dateText = decodePafDate(record.birthDate());
  // The label changes with the date: a record with neither date shows "Chri: " and nothing after
  // it.
  if (texts.dateText.empty()) {
    texts.dateLabel = "Chri: ";
    texts.dateText = decodePafDate(record.christeningDate());
  }
  return texts;
}

CandidateAnswer showCandidate(Console& console, Rin rin, const CandidateTexts& texts, SearchPath path) {
  showTexts(console, rin, texts);
  if (isConfirmed(console)) return CandidateAnswer::Confirmed;
  switch (path) {
    case SearchPath::ByRin: return CandidateAnswer::SearchAgain;
    case SearchPath::ByName: return continueOrQuit(console);
  }
  return CandidateAnswer::SearchAgain;
}

void showSearching(Console& console) {
  console.moveTo(kQuestionRow, 30);
  console.printBright("** SEARCHING **");
  console.endLine();
  console.showNow();
}

}  // namespace trevol
