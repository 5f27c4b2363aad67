/*
 * Turns the PAF files into one GEDCOM text and a report of everything in them that is doubtful. An
 * Exporter first surveys all records into tables indexed by RIN or family number, replacing links
 * it cannot follow by 0, then chooses which records go out, and only then writes lines,
 * individuals before families. Later steps rely on the tables of earlier ones, so the order in run
 * and survey matters. Doubts go through one notice method, which holds them back during the survey
 * when only some of the people are exported. The free functions at the end turn stored dates,
 * texts and places into GEDCOM's form and word the summary of each doubt.
 */
#include "tools/export/gedcom_export.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "paf/dates.h"
#include "paf/names.h"
#include "paf/pedigree_loops.h"
#include "platform/cp437.h"
#include "tools/gedcom_name_text.h"

namespace trevol::gedcom_export {
namespace {

// Entry 0 stands for no month. The array's size is also the bound gedcomDate tests, so a stored
// month of 13 or more is dropped before it could index past the end.
constexpr std::array<std::string_view, 13> kMonths = {"",    "JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Indexed by the stored qualifier: before, about, exact, after.
constexpr std::array<std::string_view, 4> kQualifiers = {"BEF ", "ABT ", "", "AFT "};

// Which text of a record a notice speaks of ("the surname", "given name
// 2", "BIRT place level 3"), put into words only for a notice.
struct TextField {
  std::string_view name;
  // Zero means that the name stands alone, so given names and place levels must count from 1.
  std::size_t number = 0;
  bool placeLevel = false;

  std::string words() const {
    if (number == 0) return std::string(name);
    return std::string(name) + (placeLevel ? " place level " : " ") + std::to_string(number);
  }
};

// The record a notice concerns: a person or a family, by number.
struct Subject {
  // The number is kept wider than either link type; notice turns it back into a Rin or a Link
  // according to this flag.
  bool family = false;
  std::size_t number = 0;
};
Subject person(Rin rin) { return Subject{false, rin}; }
Subject familyOf(Link family) { return Subject{true, family}; }

std::string personId(Rin rin) { return "@I" + std::to_string(rin) + "@"; }
std::string familyId(Link family) { return "@F" + std::to_string(family) + "@"; }
std::string personRecord(Rin rin) { return "I" + std::to_string(rin); }
std::string familyRecord(Link family) { return "F" + std::to_string(family); }

// The second year of a dual date as GEDCOM writes it: its last two digits
// (a second year a century or more on is not written).
std::string dualYear(unsigned year, unsigned offset) {
  // For 1699 with an offset of 1 the sum is 1700, the remainder 0, and the result "00", which
  // gedcomDate writes as 1699/00.
  std::string digits = std::to_string((year + offset) % 100);
  return digits.size() == 1 ? "0" + digits : digits;
}

// A year as GEDCOM's grammar has it: three digits at least.
std::string gedcomYear(unsigned year) {
  // The year 87 becomes "087"; years of three or more digits pass unchanged.
  std::string digits = std::to_string(year);
  return digits.size() < 3 ? std::string(3 - digits.size(), '0') + digits : digits;
}

// The days a month has; February has 29 in every fourth year, as in both
// calendars the stored dates may be of.
unsigned daysOfMonth(unsigned month, unsigned year) {
  // Entry 0 only fills the place of no month. The month must be 12 at most, which gedcomDate
  // ensures before it calls. A year such as 1700, leap in the Julian calendar but not in the
  // Gregorian, gets 29 days, so that a 29 February valid in either is kept.
  static constexpr std::array<unsigned, 13> kDays = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month];
}

bool isZero(std::span<const std::uint8_t> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

bool holdsPlace(const PlaceLinks& place) {
  return std::any_of(place.begin(), place.end(), [](Link link) { return link != 0; });
}

// A record slot holds no person when no field the program reads holds
// anything and the sex byte is not that of a man, a woman or the unknown
// sex the import writes.
bool holdsPerson(const IndividualRecord& r) {
  unsigned char sex = r.sex();
  // Zero and a blank are the two values that prove nothing. With another sex byte the record
  // counts as a person even if all its other fields are empty.
  if (sex != 0 && sex != ' ') return true;
  if (r.surname() != 0 || r.givenName(1) != 0 || r.givenName(2) != 0 || r.givenName(3) != 0) return true;
  // The raw bytes are tested, not the decoded date, so a date that would be written as nothing
  // still makes the record a person.
  for (const PafDate& date : {r.birthDate(), r.christeningDate(), r.deathDate(), r.burialDate()}) {
    if (!isZero(date)) return true;
  }
  for (const PlaceLinks& place : {r.birthPlace(), r.christeningPlace(), r.deathPlace(), r.burialPlace()}) {
    if (holdsPlace(place)) return true;
  }
  // These are the links as stored, before checkedFamily has seen them: one that points past the
  // end of the family file still counts as evidence of a person.
  return r.ownFamily() != 0 || r.parentsFamily() != 0;
}

// A list of numbers for each of many owners (the families of each spouse,
// the children of each family) in one table: most lists hold one or two
// numbers, which a vector each would hold in an allocation of its own.
// The entries are counted first, then placed, then added in the order
// they are to stand in.
template <typename Number>
class NumberLists {
 public:
  // One start more than there are owners gives the last list an end as well. The exporter passes
  // the size of a table, so owner 0, which stands for no record, has an empty list.
  void assign(std::size_t owners) {
    starts_.assign(owners + 1, 0);
    entries_.clear();
  }
  // The count goes one slot up, so that the running sum in place leaves each list's start in its
  // own slot. Counts of 0, 2 and 1 for owners 0 to 2 stand as 0, 0, 2, 1 and become the starts 0,
  // 0, 2, 3: owner 1 has entries 0 and 1, owner 2 has entry 2.
  void count(std::size_t owner) { ++starts_[owner + 1]; }
  // The counts become where each list starts; the next place of each list
  // is kept apart until the last is added.
  void place() {
    for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
    entries_.assign(starts_.back(), 0);
    filled_.assign(starts_.begin(), starts_.end() - 1);
  }
  // Each owner may be added to exactly as often as it was counted. One more would overwrite the
  // next owner's first entry or run past the table; one fewer would leave a 0 in the list.
  void add(std::size_t owner, Number number) { entries_[filled_[owner]++] = number; }
  // After the last is added the next places are let go.
  void finish() {
    filled_.clear();
    // Clearing alone would keep the memory. From here on add must not be called until the table is
    // assigned, counted and placed again.
    filled_.shrink_to_fit();
  }
  // The writable view lets checkOwnFamily reorder a list where it stands. It points into the table
  // and is void after the next assign or place.
  std::span<Number> of(std::size_t owner) {
    return std::span<Number>(entries_).subspan(starts_[owner], starts_[owner + 1] - starts_[owner]);
  }
  std::span<const Number> of(std::size_t owner) const {
    return std::span<const Number>(entries_).subspan(starts_[owner], starts_[owner + 1] - starts_[owner]);
  }

 private:
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> filled_;
  std::vector<Number> entries_;
};

// What the export knows of the database before it writes a line: who is
// there, who is whose child and spouse, and what it doubts.
class Exporter {
 public:
  Exporter(const PafFiles& paf, const RinSelection& selection, std::ostream& out)
      : paf_(paf), selection_(selection), out_(out) {}

  ExportReport run(std::string_view version) {
    // Only an export of chosen people holds its notices back. A full export reports each one as it
    // is found, since none could turn out to concern a person left unchosen.
    deferring_ = selection_.has_value();
    survey();
    findLoops();
    chooseRecords();
    // This must follow chooseRecords, whose tables decide which of the waiting notices are kept,
    // and precede the writing, whose notices go straight into the report.
    reportDeferred();
    writeHeader(version);
    for (std::size_t r = 1; r < present_.size(); ++r) {
      if (exported_[r]) writeIndividual(static_cast<Rin>(r));
    }
    for (std::size_t f = 1; f < familyExported_.size(); ++f) {
      if (familyExported_[f]) writeFamily(static_cast<Link>(f));
    }
    // The header's SUBM line points to this record, so the two identifiers must stay the same.
    line("0 @U1@ SUBM");
    line("1 NAME trevol-export");
    line("0 TRLR");
    // What is still in the buffer, less than a full piece, would be lost without this.
    flush();
    // The report is moved out and the tables stay filled, so an Exporter serves for one run.
    return std::move(report_);
  }

 private:
  void survey() {
    // Record 0 is not a person, so a file of 101 records gives RINs 1 to 100. For a file without
    // records the subtraction gives -1, which the clamp turns into 0, and the tables then hold
    // only their unused entry 0.
    std::int64_t people = std::clamp<std::int64_t>(paf_.individualRecordCount() - 1, 0, kLargestRin);
    std::int64_t families = std::clamp<std::int64_t>(paf_.familyRecordCount() - 1, 0, kLargestLink);
    present_.assign(static_cast<std::size_t>(people) + 1, false);
    sex_.assign(present_.size(), 0);
    ownFamily_.assign(present_.size(), 0);
    parentsFamily_.assign(present_.size(), 0);
    // This table must have its size before the individuals are surveyed, because checkedFamily
    // measures their links against it.
    spouses_.assign(static_cast<std::size_t>(families) + 1, {0, 0});
    // Each pass needs the one before. The families need to know which persons are present and what
    // own family each names, the lists of families need the checked spouses, and checkOwnFamily
    // needs those lists complete.
    for (std::size_t r = 1; r < present_.size(); ++r) surveyIndividual(static_cast<Rin>(r));
    listChildren();
    for (std::size_t f = 1; f < spouses_.size(); ++f) surveyFamily(static_cast<Link>(f));
    listSpouseFamilies();
    for (std::size_t r = 1; r < present_.size(); ++r) checkOwnFamily(static_cast<Rin>(r));
  }

  // The children of each family in RIN order.
  void listChildren() {
    children_.assign(spouses_.size());
    for (std::size_t r = 1; r < present_.size(); ++r) {
      // The links have been through checkedFamily, so each nonzero one is a valid owner in the
      // table.
      if (parentsFamily_[r] != 0) children_.count(parentsFamily_[r]);
    }
    children_.place();
    for (std::size_t r = 1; r < present_.size(); ++r) {
      if (parentsFamily_[r] != 0) children_.add(parentsFamily_[r], static_cast<Rin>(r));
    }
    children_.finish();
  }

  // The families of each spouse in family order. One person as both
  // husband and wife is one FAMS.
  void listSpouseFamilies() {
    // Counting and adding go through the same visitor, so both passes meet the same pairs in the
    // same order, as NumberLists requires.
    auto forEachSpouse = [this](auto visit) {
      for (std::size_t f = 1; f < spouses_.size(); ++f) {
        const std::array<Rin, 2>& spouses = spouses_[f];
        if (spouses[0] != 0) visit(spouses[0], static_cast<Link>(f));
        if (spouses[1] != 0 && spouses[1] != spouses[0]) visit(spouses[1], static_cast<Link>(f));
      }
    };
    spouseFamilies_.assign(present_.size());
    forEachSpouse([this](Rin spouse, Link) { spouseFamilies_.count(spouse); });
    spouseFamilies_.place();
    forEachSpouse([this](Rin spouse, Link family) { spouseFamilies_.add(spouse, family); });
    spouseFamilies_.finish();
  }

  void surveyIndividual(Rin rin) {
    IndividualRecord record = paf_.individual(rin);
    if (!holdsPerson(record)) {
      notice(Doubt::EmptySlot, person(rin), "the record slot holds no person; left out");
      // The tables keep the zeros survey gave them, so an empty slot is no one's child and names
      // no family in any later pass.
      return;
    }
    present_[rin] = true;
    sex_[rin] = record.sex();
    ownFamily_[rin] = checkedFamily(record.ownFamily(), rin, "own family");
    Link parents = checkedFamily(record.parentsFamily(), rin, "parents' family");
    parentsFamily_[rin] = parents;
  }

  Link checkedFamily(Link family, Rin rin, std::string_view what) {
    // The table has one entry more than there are families: with 50 families, link 50 passes, and
    // 51 is reported and becomes 0. Code after the survey can therefore index by these links
    // without testing them again.
    if (family == 0 || family < spouses_.size()) return family;
    notice(Doubt::LinkPastEnd, person(rin),
           "the " + std::string(what) + " " + familyRecord(family) + " is past the end of the family file (" +
               std::to_string(spouses_.size() - 1) + " families); left out");
    return 0;
  }

  void surveyFamily(Link family) {
    FamilyRecord record = paf_.family(family);
    std::array<Rin, 2> spouses{checkedSpouse(record.husband(), family, "husband"),
                               checkedSpouse(record.wife(), family, "wife")};
    spouses_[family] = spouses;
    for (std::size_t i = 0; i < spouses.size(); ++i) {
      Rin spouse = spouses[i];
      // One person as both husband and wife is one FAMS.
      if (spouse == 0 || (i == 1 && spouse == spouses[0])) continue;
      // The comparison is with the checked link. An own family dropped for lying past the end
      // reads here as no own family.
      if (ownFamily_[spouse] != family) {
        std::string own = ownFamily_[spouse] == 0 ? "who names no own family"
                                                  : "whose own family is " + familyRecord(ownFamily_[spouse]);
        notice(Doubt::SpouseOfOtherFamily, familyOf(family),
               std::string("names ") + personRecord(spouse) + " as " + (i == 0 ? "husband" : "wife") + ", " + own);
      }
    }
    // The first family gives the table its full size; for the others this does nothing.
    holdsMarriage_.resize(spouses_.size(), false);
    // Raw bytes and links are tested here too, so a marriage whose date or place later turns out
    // to give no text still keeps its family from counting as empty.
    holdsMarriage_[family] = !isZero(record.marriageDate()) || holdsPlace(record.marriagePlace());
  }

  Rin checkedSpouse(Rin rin, Link family, std::string_view role) {
    if (rin == 0) return 0;
    // The range must be tested first, since present_ is indexed with this number just below.
    if (rin >= present_.size()) {
      notice(Doubt::LinkPastEnd, familyOf(family),
             "the " + std::string(role) + " " + personRecord(rin) + " is past the end of the individual file (" +
                 std::to_string(present_.size() - 1) + " records); left out");
      return 0;
    }
    // A slot without a person gets no INDI record, so a HUSB or WIFE line naming it would point at
    // nothing.
    if (!present_[rin]) {
      notice(Doubt::LinkToEmptySlot, familyOf(family),
             "the " + std::string(role) + " " + personRecord(rin) + " is a record slot that holds no person; left out");
      return 0;
    }
    return rin;
  }

  // The own family first, then the person's other families as spouse.
  void checkOwnFamily(Rin rin) {
    std::span<Link> families = spouseFamilies_.of(rin);
    // A link the family does not return stays in ownFamily_ but gives no FAMS line, because those
    // lines are written from the list alone.
    Link own = ownFamily_[rin];
    if (own == 0) return;
    auto it = std::find(families.begin(), families.end(), own);
    if (it == families.end()) {
      notice(Doubt::NotInOwnFamily, person(rin),
             "the own family " + familyRecord(own) + " does not name the person as husband or wife; not linked");
      return;
    }
    // Only the own family moves: with families 3, 7, 9 and own family 7 the list becomes 7, 3, 9.
    // A reader that takes the first FAMS as the main one then finds the family PAF holds as the
    // person's own.
    std::rotate(families.begin(), it, it + 1);
  }

  std::array<Rin, 2> parentsOf(Rin rin) const {
    Link family = parentsFamily_[rin];
    // Husband and wife come from the checked table, so each parent returned is either 0 or a
    // person who is present.
    return family == 0 ? std::array<Rin, 2>{0, 0} : spouses_[family];
  }

  // A person who is their own ancestor.
  void findLoops() {
    PedigreeLoopFinder finder(present_.size() - 1);
    for (std::size_t start = 1; start < present_.size(); ++start) {
      if (!present_[start]) continue;
      finder.walkFrom(
          static_cast<Rin>(start), [&](Rin rin) { return parentsOf(rin); },
          [&](std::span<const Rin> loop) {
            // The notice is filed under the first person of the loop, so when people are chosen it
            // is reported only if that person is written.
            notice(Doubt::PedigreeLoop, person(loop.front()),
                   "a loop in the pedigree: " + personRecord(loop.front()) + " is an ancestor of " +
                       personRecord(loop.back()) + " and a child of them; exported as the files hold it");
            return false;
          });
    }
  }

  void chooseRecords() {
    exported_ = present_;
    if (selection_) {
      const std::vector<bool>& chosen = *selection_;
      for (std::size_t r = 1; r < chosen.size(); ++r) {
        // The list may reach beyond the database, so its length is tested against the table before
        // the entry is read.
        bool there = r < present_.size() && present_[r];
        if (chosen[r] && !there)
          notice(Doubt::ListedNotInDatabase, person(static_cast<Rin>(r)),
                 "the list names RIN " + std::to_string(r) + ", which holds no person; left out");
      }
      // A list shorter than the database is allowed: a RIN past its end counts as not chosen.
      for (std::size_t r = 1; r < exported_.size(); ++r) exported_[r] = exported_[r] && r < chosen.size() && chosen[r];
    }
    familyExported_.assign(spouses_.size(), false);
    for (std::size_t f = 1; f < spouses_.size(); ++f) {
      std::span<const Rin> children = children_.of(f);
      // One written member is enough to bring the family in. That keeps every FAMS and FAMC line
      // of a written person pointing at a family that is written too; writeFamily leaves out the
      // members who are not.
      bool named = std::any_of(spouses_[f].begin(), spouses_[f].end(), [&](Rin r) { return r != 0 && exported_[r]; }) ||
                   std::any_of(children.begin(), children.end(), [&](Rin r) { return exported_[r]; });
      // Children alone, or a marriage alone, keep a family in a full export. With chosen people
      // this test plays no part, and a family without a written member is passed over without a
      // notice.
      bool empty = spouses_[f] == std::array<Rin, 2>{0, 0} && children.empty() && !holdsMarriage_[f];
      if (!selection_ && empty)
        notice(Doubt::EmptyFamily, familyOf(static_cast<Link>(f)),
               "the family names no one and holds no marriage; left out");
      familyExported_[f] = selection_ ? named : !empty;
    }
    // The totals are taken from the choice, before any record is written, so the writers must
    // write just what these tables say.
    for (std::size_t r = 1; r < exported_.size(); ++r) report_.individuals += exported_[r] ? 1 : 0;
    for (std::size_t f = 1; f < familyExported_.size(); ++f) report_.families += familyExported_[f] ? 1 : 0;
  }

  void writeHeader(std::string_view version) {
    line("0 HEAD");
    line("1 SOUR TREVOL");
    line("2 VERS " + std::string(version));
    line("2 NAME trevol-export");
    line("1 SUBM @U1@");
    line("1 GEDC");
    line("2 VERS 5.5.1");
    line("2 FORM LINEAGE-LINKED");
    // This must agree with gedcomText, which turns the stored code page 437 bytes into UTF-8.
    line("1 CHAR UTF-8");
  }

  // Blanks around a text would read as part of the line's layout; the
  // import, and most readers, take them away. A text the charts show as
  // nothing is left out, and said so.
  std::string text(Link link, const TextField& field) {
    std::string stored = readNameText(paf_, link);
    // An empty reading may mean no text at all or a text that is not shown. The stored text tells
    // them apart, and it may be read only when the link is within the file.
    if (stored.empty() && linkInRange(link, paf_.nameRecordCount())) {
      std::string number = trimNameText(paf_.name(link).storedText());
      if (showsAsNothing(number))
        notice(Doubt::NumberText, subject_,
               field.words() + " '" + gedcomText(number) +
                   "' is a number alone, which the charts show as nothing; left out");
    }
    // This is a view into the stored string, so trimming copies nothing, and the string has to
    // outlive it.
    std::string_view trimmed = stored;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    // Blanks at the end go without a notice, and so does a text of blanks alone. "  Ann " is
    // written as "Ann" and reported for the blanks before it.
    if (!trimmed.empty() && trimmed.size() < stored.size() && stored.front() == ' ')
      notice(Doubt::BlanksAtStart, subject_,
             field.words() + " '" + gedcomText(stored) + "' begins with blanks; written without them");
    return gedcomText(trimmed);
  }

  std::array<std::string, 4> placeLevels(std::string_view tag, const PlaceLinks& place) {
    // An empty level keeps its position here; gedcomPlace decides which empty levels need a comma.
    std::array<std::string, 4> levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      TextField field{tag, i + 1, true};
      levels[i] = text(place[i], field);
      if (levels[i].find(',') != std::string::npos)
        notice(
            Doubt::CommaInPlaceLevel, subject_,
            field.words() + " '" + levels[i] + "' holds a comma; written as it stands, it reads back as more levels");
    }
    return levels;
  }

  void writeIndividual(Rin rin) {
    IndividualRecord record = paf_.individual(rin);
    // The helpers below file their notices under this member, so it has to be set before the first
    // of them is called.
    subject_ = person(rin);
    line("0 " + personId(rin) + " INDI");
    writeName(record);
    unsigned char sex = record.sex();
    // The survey accepts other sex bytes as signs of a person; here each of them, and zero or a
    // blank, becomes U.
    line(std::string("1 SEX ") + (sex == 'M' ? "M" : sex == 'F' ? "F" : "U"));
    writeEvent("BIRT", record.birthDate(), record.birthPlace());
    writeEvent("CHR", record.christeningDate(), record.christeningPlace());
    writeEvent("DEAT", record.deathDate(), record.deathPlace());
    writeEvent("BURI", record.burialDate(), record.burialPlace());
    // The order is that of the list, with the own family first where checkOwnFamily found it
    // there.
    for (Link family : spouseFamilies_.of(rin)) line("1 FAMS " + familyId(family));
    if (parentsFamily_[rin] != 0) line("1 FAMC " + familyId(parentsFamily_[rin]));
  }

  // NAME holds the given names and the surname between exactly two
  // slashes: a slash of a text is left out of it, and the GIVN or SURN line
  // carries the text as stored. SURN reads a comma as between two
  // surnames: a surname with a comma is carried by NAME alone.
  void writeName(const IndividualRecord& record) {
    std::string given;
    for (int n = 1; n <= 3; ++n) {
      std::string piece = text(record.givenName(n), TextField{"given name", static_cast<std::size_t>(n)});
      // Empty given names leave no double blank: "Ann", nothing and "Mary" give "Ann Mary".
      if (!piece.empty()) given += (given.empty() ? "" : " ") + piece;
    }
    std::string surname = text(record.surname(), TextField{"the surname"});
    if (given.empty() && surname.empty()) return;
    std::string nameGiven = withoutSlashes(given, false);
    std::string nameSurname = withoutSlashes(surname, true);
    // Given names "John Paul" with the surname "Smith/Smyth" give "John Paul /Smith Smyth/", and a
    // surname alone gives "/Smith/" without a blank before it. The slashes are written even around
    // an empty surname, so that the given names are not read as one.
    line("1 NAME " + nameGiven + (nameGiven.empty() ? "" : " ") + "/" + nameSurname + "/");
    // The text with its slashes goes here, not the one made for NAME, so nothing stored is lost.
    if (!given.empty()) line("2 GIVN " + given);
    reportGivenNamesApart(given);
    if (surname.find(',') != std::string::npos) {
      notice(Doubt::CommaInSurname, subject_,
             "the surname '" + surname + "' holds a comma, which SURN reads as between two surnames; in NAME only");
    } else if (!surname.empty()) {
      line("2 SURN " + surname);
    }
  }

  // GEDCOM readers take the given names apart at blanks and commas; PAF
  // keeps three.
  void reportGivenNamesApart(const std::string& given) {
    std::size_t words = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
      bool apart = given[i] == ' ' || given[i] == ',';
      // A word starts at a character that is no separator and stands first or after a separator,
      // so runs of blanks or commas do not count as words. "Anna Maria", "Luise" and "Eva" are
      // three stored names but four words, and are reported.
      if (!apart && (i == 0 || given[i - 1] == ' ' || given[i - 1] == ',')) ++words;
    }
    if (words > 3 || given.find(',') != std::string::npos)
      notice(Doubt::GivenNamesApart, subject_,
             "the given names '" + given + "' are " + std::to_string(words) +
                 " words at blanks and commas; an import keeps three given names, without commas");
  }

  std::string withoutSlashes(const std::string& text, bool surname) {
    std::string_view what = surname ? "the surname" : "the given names";
    if (text.find('/') == std::string::npos) return text;
    // A slash stands between words ("Smith/Smyth"): a blank takes its
    // place.
    std::string plain = slashesAsBlanks(text);
    notice(Doubt::SlashInName, subject_,
           std::string(what) + " '" + text + (surname ? "' holds" : "' hold") +
               " a slash, which NAME cannot; NAME gives '" + plain +
               (surname ? "', SURN the text as stored" : "', GIVN the text as stored"));
    return plain;
  }

  void writeEvent(std::string_view tag, const PafDate& stored, const PlaceLinks& placeLinks) {
    GedcomDate date = gedcomDate(stored);
    if (date.doubt) notice(*date.doubt, subject_, std::string(tag) + " date: " + doubtDetail(*date.doubt, stored));
    // The place is read even when the date gave nothing, so doubts about its texts are reported
    // either way.
    std::string place = gedcomPlace(placeLevels(tag, placeLinks));
    // An event with nothing left to say gets no line. This is also how a family that holds
    // marriage bytes can end up without a MARR line.
    if (date.text.empty() && place.empty()) return;
    line("1 " + std::string(tag));
    if (!date.text.empty()) line("2 DATE " + date.text);
    if (!place.empty()) line("2 PLAC " + place);
  }

  static std::string doubtDetail(Doubt doubt, const PafDate& stored) {
    // The cases that quote the date drop the first character of the decoded text, so they need one
    // that is not empty. The doubt about a year the charts do not show is therefore worded without
    // quoting it.
    std::string shown = decodePafDate(stored);
    switch (doubt) {
      case Doubt::DateNotShown:
        return "a year after " + std::to_string(kLastShownYear) + ", which the charts show as no date; left out";
      case Doubt::DayWithoutMonth:
        return "'" + shown.substr(1) + "' has a day but no month, which GEDCOM cannot give; written without the day";
      case Doubt::MonthBeyondTwelve:
        return "a month number above 12, which the charts show as no month; written without it";
      case Doubt::DualYearsApart:
        return "'" + shown.substr(1) +
               "' has a second year a century or more on, which GEDCOM cannot give; written without it";
      case Doubt::DayNotInMonth:
        return "'" + shown.substr(1) + "' has a day its month does not have; written without the day";
      default: return {};
    }
  }

  void writeFamily(Link family) {
    subject_ = familyOf(family);
    line("0 " + familyId(family) + " FAM");
    const std::array<Rin, 2>& spouses = spouses_[family];
    // The letter passed is the sex that would contradict the role. A spouse who is not among the
    // written people is left out, so that no line points to a missing record.
    if (spouses[0] != 0 && exported_[spouses[0]]) writeSpouse("HUSB", spouses[0], 'F', "a woman as husband");
    if (spouses[1] != 0 && exported_[spouses[1]]) writeSpouse("WIFE", spouses[1], 'M', "a man as wife");
    if (spouses[0] != 0 && spouses[0] == spouses[1] && exported_[spouses[0]])
      notice(Doubt::SameSpouseTwice, subject_,
             "names " + personRecord(spouses[0]) +
                 " as both husband and wife; written as the files hold it, which another program may refuse");
    for (Rin child : children_.of(family)) {
      if (exported_[child]) line("1 CHIL " + personId(child));
    }
    // The marriage was noted in the survey, so the family record is read again only when there is
    // something to write.
    if (holdsMarriage_[family]) {
      FamilyRecord record = paf_.family(family);
      writeEvent("MARR", record.marriageDate(), record.marriagePlace());
    }
  }

  void writeSpouse(std::string_view tag, Rin spouse, unsigned char otherSex, std::string_view what) {
    line("1 " + std::string(tag) + " " + personId(spouse));
    // Only the opposite sex raises a doubt; a spouse of unknown sex passes without one.
    if (sex_[spouse] == otherSex)
      notice(Doubt::SpouseOfOtherSex, subject_,
             "names " + personRecord(spouse) + ", " + std::string(what) +
                 "; written as the files hold it, which another program may refuse");
  }

  // What the files hold is looked at before it is known what is written:
  // those notices wait until then, so that an export of some of the
  // people reports only what concerns the records it writes.
  void notice(Doubt doubt, Subject subject, std::string detail) {
    if (deferring_) {
      // A waiting notice is not counted yet, so one that is dropped later leaves no trace in the
      // report's totals.
      deferred_.push_back(Deferred{doubt, subject, std::move(detail)});
      return;
    }
    // Every notice is counted, but only the first kNoticesKept of each doubt keep their text, so a
    // badly damaged database cannot fill the report with details.
    std::size_t seen = ++report_.counts[static_cast<std::size_t>(doubt)];
    std::string record = subject.family ? familyRecord(static_cast<Link>(subject.number))
                                        : personRecord(static_cast<Rin>(subject.number));
    if (seen <= kNoticesKept) report_.notices.push_back(Notice{doubt, std::move(record), std::move(detail)});
  }

  bool written(Subject subject) const {
    // The answer means something only once chooseRecords has filled both tables. The size is
    // tested because a subject's number need not lie within them.
    if (subject.family) return subject.number < familyExported_.size() && familyExported_[subject.number];
    return subject.number < exported_.size() && exported_[subject.number];
  }

  void reportDeferred() {
    // This has to come first: while it is set, notice would add to the very list the loop below
    // walks through.
    deferring_ = false;
    for (Deferred& d : deferred_) {
      // A listed RIN without a person is never written, so that doubt is let through by name;
      // otherwise the user would not learn of it.
      if (!selection_ || d.doubt == Doubt::ListedNotInDatabase || written(d.subject))
        notice(d.doubt, d.subject, std::move(d.detail));
    }
    deferred_.clear();
    deferred_.shrink_to_fit();
  }

  // Lines gather in a buffer that goes out in large pieces.
  void line(const std::string& text) {
    buffer_ += text;
    buffer_ += '\n';
    // The size is tested after the line is added, so the buffer can exceed the limit by part of a
    // line, and a piece always ends at a line's end.
    if (buffer_.size() >= kBufferBytes) flush();
  }
  void flush() {
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
  }

  static constexpr std::size_t kBufferBytes = 64 * 1024;

  // These refer to what the caller owns, so the files, the selection and the stream must outlive
  // the Exporter.
  const PafFiles& paf_;
  const RinSelection& selection_;
  std::ostream& out_;
  struct Deferred {
    Doubt doubt;
    Subject subject;
    std::string detail;
  };

  ExportReport report_;
  bool deferring_ = false;
  std::vector<Deferred> deferred_;
  // The record being written, under which doubts about its texts, places and dates are filed.
  Subject subject_;
  std::string buffer_;
  // By RIN.
  std::vector<bool> present_;
  // Those present and, if there is a selection, chosen: a subset of present_.
  std::vector<bool> exported_;
  std::vector<unsigned char> sex_;
  // Both link tables hold checked links: 0 means none stored, or one past the end of the file.
  std::vector<Link> ownFamily_;
  std::vector<Link> parentsFamily_;
  NumberLists<Link> spouseFamilies_;
  // By family number.
  NumberLists<Rin> children_;
  // Husband first, then wife; 0 where none is named or the link was refused.
  std::vector<std::array<Rin, 2>> spouses_;
  std::vector<bool> holdsMarriage_;
  std::vector<bool> familyExported_;
};

}  // namespace

GedcomDate gedcomDate(const PafDate& date) {
  PafDateFields fields = unpackPafDate(date);
  // A year of 0 is no date at all, whatever else is stored, and raises no doubt.
  if (fields.year == 0) return {};
  if (!isShownYear(fields.year)) return {"", Doubt::DateNotShown};
  unsigned year = fields.year;
  unsigned month = fields.month;
  unsigned day = fields.day;
  unsigned offset = fields.dualOffset;

  GedcomDate result;
  // The month is dropped before the day is looked at, because a day cannot stand without a month.
  // Day 5 of month 14 in 1850 thus becomes "1850" alone.
  if (month >= kMonths.size()) {
    result.doubt = Doubt::MonthBeyondTwelve;
    month = 0;
  }
  if (day > 0 && month == 0) {
    // The day is lost here only because the month was, so the doubt about the month is kept as the
    // cause.
    if (!result.doubt) result.doubt = Doubt::DayWithoutMonth;
    day = 0;
  }
  // By now the month is 12 at most, and without a month the day is already 0. 30 February 1851
  // becomes "FEB 1851".
  if (day > daysOfMonth(month, year)) {
    result.doubt = Doubt::DayNotInMonth;
    day = 0;
  }
  if (offset >= 100) {
    // A date carries one doubt. This one replaces any found before it, though the parts dropped
    // earlier stay dropped.
    result.doubt = Doubt::DualYearsApart;
    offset = 0;
  }
  // The parts are joined in GEDCOM's order: qualifier about, day 5, month 3, year 1699 and offset
  // 1 give "ABT 5 MAR 1699/00".
  result.text = kQualifiers[static_cast<std::size_t>(fields.qualifier)];
  if (day > 0) result.text += std::to_string(day) + " ";
  if (month > 0) result.text += std::string(kMonths[month]) + " ";
  result.text += gedcomYear(year);
  if (offset > 0) result.text += "/" + dualYear(year, offset);
  return result;
}

std::string gedcomText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char ch : cp437) {
    // A single @ encloses record identifiers in GEDCOM, so one inside a text has to be doubled to
    // be read as a character.
    if (ch == '@') {
      out += "@@";
    } else {
      // The cast matters where char is signed: bytes above 127 would otherwise be negative numbers
      // instead of code page positions.
      appendCp437AsUtf8(out, static_cast<unsigned char>(ch));
    }
  }
  return out;
}

std::string gedcomPlace(const std::array<std::string, 4>& levels) {
  // Empty levels after the last filled one are dropped, while those before it keep their commas so
  // that each level stays in its position. "Chicago", nothing, "Illinois", nothing give "Chicago,
  // , Illinois".
  auto last = std::find_if(levels.rbegin(), levels.rend(), [](const std::string& level) { return !level.empty(); });
  if (last == levels.rend()) return {};
  // The base of a reverse iterator lies one past the element found, which makes it the end of the
  // levels to write. It is at least one past the first level, so the loop below cannot start
  // beyond it.
  auto end = last.base();
  std::string place = levels.front();
  for (auto level = levels.begin() + 1; level != end; ++level) place += ", " + *level;
  return place;
}

ExportReport writeGedcom(const PafFiles& paf, const RinSelection& selection, std::ostream& out,
                         std::string_view version) {
  return Exporter(paf, selection, out).run(version);
}

std::string doubtSummary(Doubt doubt, std::size_t count) {
  // The count only chooses between singular and plural; the number itself is not part of the text,
  // and 0 takes the plural.
  const bool one = count == 1;
  auto either = [one](std::string singular, std::string plural) { return one ? singular : plural; };
  // There is no default case, so a compiler that warns of unhandled enumerators can point out a
  // new doubt that has no words yet.
  switch (doubt) {
    case Doubt::LinkPastEnd:
      return either("link past the end of its file", "links past the end of their file") + " (left out)";
    case Doubt::LinkToEmptySlot:
      return either("link to a record slot that holds", "links to record slots that hold") + " no person (left out)";
    case Doubt::EmptySlot: return either("record slot that holds", "record slots that hold") + " no person (left out)";
    case Doubt::EmptyFamily:
      return either("family record that names no one and holds", "family records that name no one and hold") +
             " no marriage (left out)";
    case Doubt::SpouseOfOtherFamily:
      return either("family", "families") +
             " naming a spouse whose own family is another: a further marriage, or a wrong link (exported as the "
             "files hold " +
             either("it", "them") + ")";
    case Doubt::NotInOwnFamily:
      return either("person", "people") + " whose own family does not name them as husband or wife (not linked to it)";
    case Doubt::PedigreeLoop:
      return either("loop", "loops") +
             " in the pedigree, people who are their own ancestors (exported as the files hold them)";
    case Doubt::DateNotShown:
      return either("date", "dates") + " after " + std::to_string(kLastShownYear) +
             ", which the charts show as no date (left out)";
    case Doubt::DayWithoutMonth: return either("date", "dates") + " with a day but no month (written without the day)";
    case Doubt::MonthBeyondTwelve:
      return either("date", "dates") + " with a month number above 12 (written without the month)";
    case Doubt::DualYearsApart:
      return either("dual year", "dual years") + " a century or more apart (written without the second year)";
    case Doubt::ListedNotInDatabase:
      return either("RIN of the list that holds", "RINs of the list that hold") + " no person (left out)";
    case Doubt::DayNotInMonth:
      return either("date with a day its month does not have", "dates with a day their month does not have") +
             " (written without the day)";
    case Doubt::NumberText:
      return either("text that is", "texts that are") + " a number alone, which the charts show as nothing (left out)";
    case Doubt::SlashInName:
      return either("name", "names") + " with a slash in a text (NAME without it, GIVN or SURN as stored)";
    case Doubt::CommaInSurname: return either("surname", "surnames") + " with a comma (in NAME only, no SURN line)";
    case Doubt::CommaInPlaceLevel:
      return either("place level with a comma (written as it stands; it reads",
                    "place levels with a comma (written as they stand; they read") +
             " back as more levels)";
    case Doubt::SpouseOfOtherSex:
      return either("family", "families") + " with a man as wife or a woman as husband (written as the files hold " +
             either("it", "them") + ")";
    case Doubt::SameSpouseTwice:
      return either("family", "families") + " with one person as both husband and wife (written as the files hold " +
             either("it", "them") + ")";
    case Doubt::BlanksAtStart: return either("text", "texts") + " beginning with blanks (written without them)";
    case Doubt::GivenNamesApart:
      return "given names of more than three words or with a comma (an import takes them apart)";
  }
  return {};
}

}  // namespace trevol::gedcom_export
