#pragma once
// One candidate of the search on a screen of its own: its RIN, name and
// birth (or christening) date, and the question whether it is the wanted
// individual.

#include <string>

#include "paf/paf_files.h"
#include "paf/records.h"
#include "platform/console.h"

namespace trevol {

// How the current search was started; decides what the answer N leads to.
enum class SearchPath { ByRin, ByName };

enum class CandidateAnswer {
  Confirmed,    // Y: the search is over
  Continue,     // N then C: the name scan goes on after this candidate
  SearchAgain,  // N on the RIN path, or N then Q: the search-again menu
};

struct CandidateTexts {
  std::string surname;  // in capitals
  std::string firstName;
  std::string secondName;
  std::string dateLabel;  // "Born: " or "Chri: "
  std::string dateText;

  // Surname, ", ", first given name, " ", second given name, empty parts
  // included.
  std::string displayName() const { return surname + ", " + firstName + " " + secondName; }
};

// The texts of a candidate, from its record alone. Name texts are shown as
// stored (no number test); a link of 0 or one beyond the end of the name
// file gives an empty part.
CandidateTexts gatherCandidate(const PafFiles& names, const IndividualRecord& record);

CandidateAnswer showCandidate(Console& console, Rin rin, const CandidateTexts& texts, SearchPath path);

// "** SEARCHING **" on row 10, shown while the name scan runs.
void showSearching(Console& console);

}  // namespace trevol
