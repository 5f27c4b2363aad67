/*
 * Builds the text of the chart's lines as plain strings and writes nothing itself. For one
 * ancestor, personLines makes the parts that depend on the person alone, calling secondLine for
 * the optional death or burial line, and buildMainLine then puts a number in front of them. The
 * RIN text is passed in ready-made with its own leading space, so an empty one leaves no gap.
 */
#include "charts/ahnentafel_entry.h"

#include "core/numbers.h"

namespace trevol::ahnentafel {
namespace {

constexpr std::size_t kHeaderLeadingPlus = 31;
constexpr std::size_t kHeaderTrailingPlus = 36;
constexpr std::size_t kLabelField = 5;
constexpr std::size_t kTitleIndent = 30;
constexpr std::size_t kPageLineIndent = 60;
// The second line's labels line up under the names of the main lines.
constexpr std::string_view kDeathLabel = "                     d:";
constexpr std::string_view kBurialLabel = "                     bu:";

}  // namespace

std::string generationHeader(int generation) {
  // Cutting and then padding gives exactly 5 characters for any number, so the header is always 31
  // + 12 + 5 + 36 = 84 long, which the screen form's fixed cut relies on.
  std::string label = numberWithSignPosition(generation).substr(0, kLabelField);
  label.resize(kLabelField, ' ');
  std::string header(kHeaderLeadingPlus, '+');
  header += " Generation ";
  header += label;
  header.append(kHeaderTrailingPlus, '+');
  return header;
}

std::string screenGenerationHeader(int generation) {
  return generationHeader(generation).substr(kScreenHeaderStart, kScreenHeaderLength);
}

std::string titleLine(std::string_view chartName) {
  return std::string(kTitleIndent, ' ') + std::string(chartName);
}

std::string rinText(RinDisplay display, Rin rin) {
  switch (display) {
    case RinDisplay::Hidden:
      return "";
    case RinDisplay::Shown:
      return " (" + numberDigits(rin) + ")";
  }
  return "";
}

PersonLines personLines(const PersonEntry& person, std::string_view rin) {
  std::string line = joinTexts({"  ", person.nameText(), rin});
  // The date decides, not the place: a birth place without a birth date is left out and the
  // christening is tried instead.
  if (!person.birth.date.empty()) {
    appendTexts(line, {" b:", person.birth.date, " ", person.birth.placeText()});
  } else if (!person.christening.date.empty()) {
    appendTexts(line, {" ch:", person.christening.date, " ", person.christening.placeText()});
  }
  return PersonLines{std::move(line), secondLine(person)};
}

// Ahnentafel numbers double with each generation, so generation 32 already starts at 2^31, past a
// 32-bit int; a double holds whole numbers exactly up to 2^53.
void buildMainLine(double number, const PersonLines& person, std::string& line) {
  // Assigned, not moved in: the line keeps its room from entry to entry.
  assignNumberWithSignPosition(number, line);
  line += person.afterNumber;
}

std::optional<std::string> secondLine(const PersonEntry& person) {
  if (!person.death.date.empty()) {
    return joinTexts({kDeathLabel, person.death.date, " ", person.death.placeText()});
  }
  if (!person.burial.date.empty()) {
    return joinTexts({kBurialLabel, person.burial.date, " ", person.burial.placeText()});
  }
  return std::nullopt;
}

// The "b:" label is printed even when the birth date is empty, and no separator is added between
// the place pieces.
std::string spouseLine(const PersonEntry& spouse, std::string_view rin) {
  const auto& place = spouse.birth.place;
  return joinTexts({"    Spouse: ", spouse.nameText(), rin, "  b:", spouse.birth.date, " ", place[0], place[1],
                    place[2]});
}

std::string pageLine(int page) {
  return std::string(kPageLineIndent, ' ') + "Page " + printedNumber(page);
}

}  // namespace trevol::ahnentafel
