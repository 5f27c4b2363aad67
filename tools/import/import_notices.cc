/*
 * Turns each kind of import notice into the words of the summary line that counts it. One constant
 * table holds the wording, and its rows stand in the order of the enum, so a lookup is a plain
 * index by the kind's value. Two compile-time checks guard that index, one on the number of rows
 * and one on their order. A new kind therefore needs its row at the same position as its
 * enumerator.
 */
#include "tools/import/import_notices.h"

#include <string_view>

#include "paf/dates.h"

namespace trevol::gedcom {
namespace {

struct ProblemWords {
  // Read only by the order check at compile time; the lookup goes by position and does not search
  // for it.
  Problem problem;
  // Carries its verb where the sentence needs one, as in "name has" beside "names have", so that
  // the verb agrees with the count.
  std::string_view one;   // the subject of one case
  std::string_view many;  // of several
  // Follows both the singular and the plural, so its wording must fit after either.
  std::string_view rest;
  // Too common in good files to be worth a line of its own: only counted.
  bool countedOnly = false;
  // The rest follows "after" and the last year the charts show.
  bool afterLastShownYear = false;
};

// In the order of the kinds, one row each: the compiler checks both.
constexpr ProblemWords kProblemWords[] = {
    {Problem::TextCut, "name or place text", "name or place texts", "cut to 17 characters", false},
    {Problem::GivenNamesDropped, "name has", "names have", "more than three given names (the rest left out)", false},
    {Problem::NameSuffixDropped, "name has", "names have", "text after the surname, such as \"Jr.\" (left out)", false},
    {Problem::NameFromPieces, "name has", "names have",
     "more than two slashes (read from its SURN and GIVN lines where the file has them)", false},
    {Problem::PrefixDropped, "name has", "names have", "a prefix such as a title (left out of the given names)", false},
    {Problem::NumberNotShown, "name is", "names are", "a number alone (stored, but the charts show nothing for it)",
     false},
    {Problem::PlaceLevelsJoined, "place has", "places have", "more than four levels (the rest joined into the fourth)",
     false},
    {Problem::PlaceNumberLeftOut, "place level is", "place levels are",
     "a number alone, such as a postal code (left out)", false},
    {Problem::PlaceWithoutDate, "place belongs", "places belong",
     "to an event without a date (the charts show a place only beside its date)", true},
    {Problem::DateNotRecognised, "date is", "dates are", "in no form PAF can hold (stored as no date)", false},
    {Problem::DateReadFromWords, "date was", "dates were",
     "written in words or as an ISO date (read as the date it names)", false},
    {Problem::JulianDate, "date is", "dates are", "of the Julian calendar (stored as written)", true},
    {Problem::BeforeChrist, "date is", "dates are", "before Christ (stored as no date)", false},
    {Problem::DateCannotBeHeld, "date is", "dates are", "beyond what PAF dates hold (stored as no date)", false},
    {Problem::DateNotShown, "date is", "dates are", "(stored, but the charts show none)", false, true},
    {Problem::FurtherFamily, "further own family", "further own families", "of a person (not linked to the person)",
     false},
    {Problem::MissingRecord, "reference names", "references name", "a record the file does not have", false},
    {Problem::SkippedLine, "line is not a GEDCOM line", "lines are not GEDCOM lines", "(skipped)", false},
    {Problem::UnknownCharset, "character set name is", "character set names are", "unknown", false},
    {Problem::CharacterReplaced, "text has", "texts have",
     "characters that PAF's code page lacks (stored as a plain letter or \"?\")", false},
    {Problem::Transliterated, "text is", "texts are", "in Cyrillic or Greek letters (stored in Latin letters)", false},
    {Problem::LastLetterPlain, "text ends", "texts end", "in an accented letter (stored plain, as PAF readers drop it)",
     false},
    {Problem::NoBirthFamily, "person has", "people have",
     "only adoptive, step, foster or such parents (no parents linked)", false},
    {Problem::PedigreeLoop, "loop in the pedigree", "loops in the pedigree",
     "(people who are their own ancestors, linked as the file has them)", false},
    {Problem::RecordCut, "record has", "records have", "more lines than the import keeps (the rest skipped)", false},
    {Problem::LineCut, "line is", "lines are", "longer than the import keeps (the rest of each skipped)", false},
};
// The count is derived from LineCut, so LineCut must stay the last enumerator: a kind put after it
// without a row would pass both checks and index past the table.
static_assert(std::size(kProblemWords) == kProblemCount, "one row for every kind of notice");

constexpr bool rowsInOrder() {
  for (std::size_t i = 0; i < std::size(kProblemWords); ++i) {
    // Catches what the size check cannot: with the first two rows swapped the count still fits,
    // but row 0 would hold GivenNamesDropped, whose value is 1.
    if (kProblemWords[i].problem != static_cast<Problem>(i)) return false;
  }
  return true;
}
static_assert(rowsInOrder(), "the rows in the order of the kinds");

// No range check at run time: the value must be one of the enumerators.
const ProblemWords& wordsOf(Problem problem) { return kProblemWords[static_cast<std::size_t>(problem)]; }

}  // namespace

bool isCountedOnly(Problem problem) { return wordsOf(problem).countedOnly; }

// A count of 2 for TextCut gives "2 name or place texts cut to 17 characters"; a count of 0 takes
// the plural too.
std::string problemSummary(Problem problem, std::size_t count) {
  const ProblemWords& words = wordsOf(problem);
  std::string text = std::to_string(count) + " " + std::string(count == 1 ? words.one : words.many) + " ";
  // Goes between subject and rest, so with 2010 as that year one DateNotShown reads "1 date is
  // after 2010 (stored, but the charts show none)".
  if (words.afterLastShownYear) text += "after " + std::to_string(kLastShownYear) + " ";
  return text + std::string(words.rest);
}

}  // namespace trevol::gedcom
