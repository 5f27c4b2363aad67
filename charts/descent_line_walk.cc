/*
 * Prints one line of descent by halving an Ahnentafel number until the descendant's RIN or number
 * 1 is reached, or a number is missing. walkDescentLine runs one DescentWalk, whose loop reads a
 * main entry at each position found; that entry looks up the spouse beside it, and advance()
 * halves the number for the next search. After the first search, each one starts next to the
 * position found before, so target_ and position_ must change together. The held marriage and the
 * relationship facts build up across entries, so an object serves one run only.
 */
#include "charts/descent_line_walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "charts/person_entry.h"
#include "charts/relationship.h"
#include "core/numbers.h"
#include "paf/dates.h"
#include "paf/names.h"

namespace trevol {
namespace {

constexpr int kPageBreakAfter = 52;
constexpr int kLinesAfterPageBreak = 4;
constexpr int kScreenPlaceColumn = 38;
constexpr std::size_t kEventPlaceOffset = 40;

enum class EntryKind { Main, Spouse };

// Drops commas and blanks in any mix from the front: ", John" becomes "John", and a piece holding
// nothing else becomes empty.
std::string withoutLeadingSeparators(const std::string& given) {
  std::size_t start = given.find_first_not_of(", ");
  return start == std::string::npos ? std::string() : given.substr(start);
}

class DescentWalk {
 public:
  DescentWalk(ChartWriter& writer, const PafFiles& paf, const IndexReader& index, RinSaver rins, bool printRins,
              const DescentLineStart& start)
      : console_(writer.screen()),
        paf_(paf),
        index_(index),
        writer_(writer),
        descendantRin_(start.descendantRin),
        printRins_(printRins),
        rins_(std::move(rins)),
        position_(index.recordCount()),
        target_(start.ancestorNumber),
        ascending_(start.indexAscending) {}

  WalkEnd run();

 private:
  // Continue sends run() to look for target_ below position_; Finished lets it write the sentence.
  enum class After { Continue, Finished };

  After produceMainEntry(const IndexRecord& record);
  After produceSpouseEntry(Rin rin);
  void writeEntry(Rin rin, EntryKind kind, const IndividualRecord& person);
  void writeNameLines(Rin rin, EntryKind kind, const std::string& namePart);
  void writeEventLine(const char* label, const std::string& date, const std::string& place);
  void holdMarriage(const FamilyRecord& family);
  After advance();
  // The highest position from `highest` down that holds the number; 0 when
  // none does.
  std::int64_t findDown(double number, std::int64_t highest) const;

  Console& console_;
  const PafFiles& paf_;
  const IndexReader& index_;
  ChartWriter& writer_;
  Rin descendantRin_;
  bool printRins_;
  // The line's RIN list or focus file, open while the line is walked.
  RinSaver rins_;

  std::int64_t position_;
  double target_;
  bool ascending_;
  int generation_ = 1;
  int indent_ = 8;
  Rin latestMainRin_ = 0;
  // The marriage of the latest main entry's family. Every line starts with
  // an empty held marriage, so that no line depends on the one before it.
  EventTexts marriage_;
  RelationshipLine relationship_;
};

WalkEnd DescentWalk::run() {
  for (position_ = findDown(target_, position_); position_ >= 1; position_ = findDown(target_, position_ - 1)) {
    if (produceMainEntry(index_.read(position_)) == After::Finished) {
      writer_.closeList(rins_);
      writeRelationshipSentence(writer_, relationship_);
      return WalkEnd::Finished;
    }
  }
  writer_.closeList(rins_);
  return WalkEnd::BrokenOff;
}

std::int64_t DescentWalk::findDown(double number, std::int64_t highest) const {
  return index_.findDown(number, highest, ascending_);
}

DescentWalk::After DescentWalk::produceMainEntry(const IndexRecord& record) {
  IndividualRecord person = paf_.individual(record.rin);
  // Written before the person's own family is read, so writeEntry still sees the marriage held
  // from an earlier generation, or an empty one for the ancestor.
  writeEntry(record.rin, EntryKind::Main, person);

  // A family link of 0 reads no family: the held marriage stays, and no
  // spouse is named.
  FamilyRecord family;
  if (record.family > 0) {
    family = paf_.family(record.family);
    holdMarriage(family);
  }
  // Set for main entries only, so that advance() still recognises the descendant after the spouse
  // has been written.
  latestMainRin_ = record.rin;
  if (target_ == 1 && record.family == 0) return After::Finished;

  Sex sex = sexOf(person.sex());
  Rin spouse = 0;
  switch (sex) {
    case Sex::Male: spouse = family.wife(); break;
    case Sex::Female: spouse = family.husband(); break;
    case Sex::Neither:
      // A person of neither sex has no spouse entry.
      break;
  }
  if (spouse == 0) return advance();
  // The base individual's spouse is not in the index: shown at once.
  if (target_ == 1) return produceSpouseEntry(spouse);
  // The other parent has the neighbouring number: the wife comes right
  // after her husband, the husband right before his wife. The search
  // resumes one position above the current person.
  target_ += sex == Sex::Male ? 1 : -1;
  position_ = findDown(target_, position_ + 1);
  // The family record only told that there is a spouse; the person shown is the one the index
  // holds at the neighbouring number.
  if (position_ >= 1) return produceSpouseEntry(index_.read(position_).rin);
  // position_ is below 1 here, so the next search has no record left and run() ends the line as
  // BrokenOff.
  return After::Continue;
}

DescentWalk::After DescentWalk::produceSpouseEntry(Rin rin) {
  writeEntry(rin, EntryKind::Spouse, paf_.individual(rin));
  return advance();
}

void DescentWalk::writeEntry(Rin rin, EntryKind kind, const IndividualRecord& person) {
  PersonEntry entry = assemblePersonEntry(paf_, person);
  // Empty given names keep their joining blanks: "John", two empty pieces and "Smith" come out
  // with three blanks between the names.
  std::string names = withoutLeadingSeparators(entry.given1) + " " + withoutLeadingSeparators(entry.given2) + " " +
                      withoutLeadingSeparators(entry.given3) + " " + entry.surname;
  std::string rinText = printRins_ ? "  (" + numberDigits(rin) + ")" : "";
  writeNameLines(rin, kind, names + rinText);

  if (kind == EntryKind::Main) {
    if (generation_ == 1) {
      relationship_.ancestorName = names;
      relationship_.ancestorSex = sexOf(person.sex());
    }
    // Overwritten by each main entry, so the last one written leaves the descendant's name and the
    // generation count.
    relationship_.descendantName = names;
    relationship_.generations = generation_;
  }

  // Christening stands in only for a birth without a date, and burial for a death without one. An
  // event with a place but no date is not printed.
  if (!entry.birth.date.empty()) {
    writeEventLine("Born:", entry.birth.date, entry.birth.placeText());
  } else if (!entry.christening.date.empty()) {
    writeEventLine("Chri:", entry.christening.date, entry.christening.placeText());
  }
  if (!entry.death.date.empty()) {
    writeEventLine("Died:", entry.death.date, entry.death.placeText());
  } else if (!entry.burial.date.empty()) {
    writeEventLine("Buri:", entry.burial.date, entry.burial.placeText());
  }

  // Without a dated marriage the entry also goes without its closing empty line. A main entry gets
  // that line but not the marriage itself.
  if (marriage_.date.empty()) return;
  if (kind == EntryKind::Spouse) writeEventLine("Marr:", marriage_.date, marriage_.placeText());
  writer_.line("");
}

void DescentWalk::writeNameLines(Rin rin, EntryKind kind, const std::string& namePart) {
  console_.endLine();
  std::string fileLine;
  switch (kind) {
    case EntryKind::Spouse:
      console_.printAt(indent_ - 2, "Spouse: " + namePart);
      // The ancestor's spouse line begins with a carriage return.
      fileLine = (generation_ == 1 ? "\r" : "") + std::string(static_cast<std::size_t>(indent_ + 1), ' ') +
                 "Spouse:  " + namePart;
      break;
    case EntryKind::Main:
      console_.print(printedNumber(generation_) + "> ");
      console_.printBright(namePart);
      fileLine = "     " + numberDigits(generation_) + "> " + namePart;
      break;
  }
  console_.endLine();
  rins_.save(rin);
  writer_.line(fileLine);
}

void DescentWalk::writeEventLine(const char* label, const std::string& date, const std::string& place) {
  console_.printAt(indent_, label + date);
  console_.printAt(kScreenPlaceColumn, place);
  console_.endLine();
  std::string line = std::string(static_cast<std::size_t>(3 + indent_), ' ') + label + date;
  // With indent_ 8, 11 blanks, "Born:" and an 11-character date make 27, so 13 blanks are added.
  // Text of 40 characters or more is not cut, and the place follows it directly.
  if (line.size() < kEventPlaceOffset) line.append(kEventPlaceOffset - line.size(), ' ');
  writer_.line(line + place);
}

void DescentWalk::holdMarriage(const FamilyRecord& family) {
  marriage_.date = decodePafDate(family.marriageDate());
  marriage_.place = placePieces(paf_, family.marriagePlace());
}

DescentWalk::After DescentWalk::advance() {
  // The RIN is compared because the spouse step may have moved target_ off the descendant's
  // number. Number 1 must stop here, as halving it would give 0.
  if (latestMainRin_ == descendantRin_ || target_ == 1) return After::Finished;
  writer_.breakPageIfFull(rins_);
  // Either partner's number leads to the same child: 12 and 13 both give 6.
  target_ = std::floor(target_ / 2);
  ++generation_;
  // From generation 10 the number takes two digits and pushes the name one column right; events
  // follow, with 12 blanks in the file instead of 11.
  if (generation_ > 9) indent_ = 9;
  return After::Continue;
}

}  // namespace

// One constant gives both the empty lines and the count after a break, so the line counter agrees
// with what the head puts on the new page.
PageRule descendantPageRule() {
  return PageRule{
      .lastLine = kPageBreakAfter,
      .countAfterBreak = kLinesAfterPageBreak,
      .head = [](int) { return std::vector<std::string>(kLinesAfterPageBreak); },
  };
}

WalkEnd walkDescentLine(ChartWriter& writer, const PafFiles& paf, const IndexReader& index, RinSaver rins,
                        bool printRins, const DescentLineStart& start) {
  return DescentWalk(writer, paf, index, std::move(rins), printRins, start).run();
}

}  // namespace trevol
