#include "search/search_screen.h"

#include <algorithm>
#include <cmath>

#include <limits>
#include <string>

#include "core/numbers.h"
#include "paf/names.h"
#include "platform/console.h"
#include "search/candidate.h"
#include "search/name_search.h"
#include "search/search_files.h"

namespace trevol {
namespace {

constexpr int kMessageRow = 10;
constexpr int kMessageColumn = 24;
// Where a field's answer too long for it is refused: the row under the
// fields, from their column.
constexpr int kRefusalRow = 7;
constexpr int kRefusalColumn = 10;

struct FieldPosition {
  int row = 0;
  int column = 0;
};

// What the three fields gave: a RIN (the RIN path) or a last and first
// name (the name path).
struct SearchInput {
  SearchPath path = SearchPath::ByName;
  double rin = 0;
  std::string lastName;
  std::string firstName;
};

// RangeError is kept apart from SearchAgain because its screen has already waited for a key, so
// run() shows no menu after it.
enum class SearchEnd { Confirmed, SearchAgain, RangeError };

// The first name as the not-found message shows it: only its first
// character in capitals.
std::string firstNameDisplay(std::string_view firstName) {
  if (firstName.empty()) return "";
  // The rest keeps the case it was typed in: "zacharias" becomes "Zacharias", while "JOHN" stays
  // "JOHN".
  return displayNameCase(firstName.substr(0, 1)) + std::string(firstName.substr(1));
}

const char* roleText(SearchRole role) {
  switch (role) {
    case SearchRole::Ancestor: return "Ancestor";
    case SearchRole::Descendant: return "Descendant";
  }
  return "";
}

class SearchScreen {
 public:
  SearchScreen(SessionContext& context, SearchRole role) : context_(context), console_(context.console), role_(role) {}

  std::optional<SelectedIndividual> run() {
    for (;;) {
      // Closes whatever the session has open, the printer included, on every pass; a caller cannot
      // count on a file staying open across a search.
      context_.closeAll();
      console_.clear();
      drawScreen();
      SearchInput input = readInput();
      SearchEnd end = search(input);
      switch (end) {
        case SearchEnd::Confirmed: return confirmed_;
        // Leaves the switch, not the loop: the screen is drawn again with empty fields.
        case SearchEnd::RangeError: break;
        case SearchEnd::SearchAgain:
          if (!wantsToSearchAgain()) return std::nullopt;
          break;
      }
    }
  }

 private:
  void drawScreen() {
    console_.moveTo(1, 30);
    console_.printBright(roleText(role_));
    console_.endLine();
    console_.moveTo(3, 10);
    console_.print("1> RIN if known, else [ENTER]  : ");
    rinField_ = here();
    // The cursor already stands beyond column 10, so printAt goes on to the next row; this is how
    // the prompts come to rows 3, 4 and 5. Each is 33 characters long, which puts every field at
    // column 43.
    console_.printAt(10, "2> Last NAME if RIN unknown    : ");
    lastNameField_ = here();
    console_.printAt(10, "3> First NAME                  : ");
    firstNameField_ = here();
  }

  FieldPosition here() const { return {console_.row(), console_.column()}; }
  void moveTo(FieldPosition field) { console_.moveTo(field.row, field.column); }

  // Typing is shown bright; normal white is set again after the line. An
  // answer too long for its field is refused on the row under the fields
  // and asked again at the field.
  std::string readTyped(FieldPosition field) {
    console_.setColour(Colour::Bright);
    std::string line = console_.readLineInPlace({field.row, field.column}, {kRefusalRow, kRefusalColumn});
    console_.setColour(Colour::Normal);
    return line;
  }

  // Leaves the cursor behind the blanks, so the caller has to move it back before reading again.
  // Text typed beyond the width stays on the screen.
  void blankField(FieldPosition field, int width) {
    moveTo(field);
    console_.print(std::string(static_cast<std::size_t>(width), ' '));
    console_.endLine();
  }

  SearchInput readInput() {
    SearchInput input;
    for (;;) {
      std::string rinText = readTyped(rinField_);
      if (rinText.empty()) break;
      double value = numberValue(rinText);
      // A negative or fractional RIN names no individual: like 0, it is
      // blanked and asked again.
      if (isWholeNumberIn(value, 1, std::numeric_limits<double>::infinity())) {
        input.path = SearchPath::ByRin;
        input.rin = value;
        return input;
      }
      blankField(rinField_, 7);
    }
    input.lastName = readLastName();
    input.firstName = readFirstName();
    return input;
  }

  std::string readLastName() {
    for (;;) {
      std::string name = readTyped(lastNameField_);
      if (name.empty()) continue;
      if (numberValue(name) <= 0) return name;
      blankField(lastNameField_, 16);
    }
  }

  std::string readFirstName() {
    for (;;) {
      std::string name = readTyped(firstNameField_);
      if (numberValue(name) <= 0) return name;
      blankField(firstNameField_, 17);
    }
  }

  SearchEnd search(const SearchInput& input) {
    // Both files are opened on either path, the individual file first, since even a search by RIN
    // needs the name file for the candidate's texts. A failure to open passes through to the
    // caller of selectIndividual.
    SearchFiles files(context_.files, context_.settings);
    switch (input.path) {
      case SearchPath::ByRin: return searchByRin(files, input.rin);
      case SearchPath::ByName: return searchByName(files, input);
    }
    return SearchEnd::SearchAgain;
  }

  // Offers every individual of the names typed, in RIN order, until one is
  // confirmed or the user quits; the name-not-found message when there is
  // none, or none is left.
  SearchEnd searchByName(const SearchFiles& files, const SearchInput& input) {
    std::optional<NameScan> scan = NameScan::start(files, input.lastName, input.firstName);
    if (!scan) {
      showNameNotFound(input);
      return SearchEnd::SearchAgain;
    }
    // Comes after the lookup, so that a name missing from the tree gives its message beneath the
    // fields as typed.
    showSearching(console_);
    while (std::optional<NameMatch> match = scan->next()) {
      CandidateTexts texts = gatherCandidate(files.names, match->record);
      switch (showCandidate(console_, match->rin, texts, SearchPath::ByName)) {
        case CandidateAnswer::Confirmed:
          confirmed_ = SelectedIndividual{match->rin, texts.displayName()};
          return SearchEnd::Confirmed;
        // Ends the switch only; the while loop then asks the scan for the next match.
        case CandidateAnswer::Continue: break;
        case CandidateAnswer::SearchAgain: return SearchEnd::SearchAgain;
      }
    }
    // The scan has run out, after at least one lookup succeeded. The message goes over the
    // searching notice, beneath the last candidate if one was shown.
    showNameNotFound(input);
    return SearchEnd::SearchAgain;
  }

  void showNameNotFound(const SearchInput& input) {
    console_.moveTo(kMessageRow, kMessageColumn);
    // Blanks columns 24 to 63 first, because a short message would leave part of the notice at
    // columns 30 to 44.
    console_.print(std::string(40, ' '));
    console_.endLine();
    console_.moveTo(kMessageRow, kMessageColumn);
    console_.print(displayNameCase(input.lastName) + ", " + firstNameDisplay(input.firstName) + " not found.");
    console_.endLine();
  }

  SearchEnd searchByRin(const SearchFiles& files, double value) {
    double header = files.individuals.highestRin();
    double highest = usableHighestRin(header);
    if (value > highest) {
      // The header's own whole number, as it reads; above the RINs there can
      // be, the highest of them.
      showRangeError(std::min(std::trunc(header), static_cast<double>(kLargestRin)));
      return SearchEnd::RangeError;
    }
    Rin rin = static_cast<Rin>(value);
    CandidateTexts texts = gatherCandidate(files.names, files.individuals.individual(rin));
    switch (showCandidate(console_, rin, texts, SearchPath::ByRin)) {
      case CandidateAnswer::Confirmed:
        confirmed_ = SelectedIndividual{rin, texts.displayName()};
        return SearchEnd::Confirmed;
      case CandidateAnswer::Continue:
      case CandidateAnswer::SearchAgain: return SearchEnd::SearchAgain;
    }
    return SearchEnd::SearchAgain;
  }

  void showRangeError(double highest) {
    console_.clear();
    console_.moveTo(4, 15);
    console_.print("***  RIN out of range, Press any key to continue  ***");
    console_.endLine();
    console_.moveTo(5, 24);
    console_.printMarked(" RIN must be between {1 }and ");
    console_.printBright(printedNumber(highest));
    console_.endLine();
    console_.waitAnyKey();
    // The SearchFiles object in search() still exists at this point, so nothing may be read
    // through it after this call.
    context_.closeAll();
    console_.clear();
  }

  bool wantsToSearchAgain() {
    console_.moveTo(14, 20);
    console_.printMarked("Press <{S}>earch again or <{Q}>uit.");
    console_.endLine();
    return console_.waitForChoice("SQ") == 'S';
  }

  SessionContext& context_;
  Console& console_;
  SearchRole role_;
  FieldPosition rinField_;
  FieldPosition lastNameField_;
  FieldPosition firstNameField_;
  // Holds a result only once a search has ended with SearchEnd::Confirmed; run() reads it in no
  // other case.
  SelectedIndividual confirmed_;
};

}  // namespace

// Builds a new screen object for each call, so no input or result carries over from an earlier
// search.
std::optional<SelectedIndividual> selectIndividual(SessionContext& context, SearchRole role) {
  return SearchScreen(context, role).run();
}

}  // namespace trevol
