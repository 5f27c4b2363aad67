#pragma once
// The lines of the Ahnentafel chart: generation headers, the lines of one
// ancestor's entry, and the page line of the printer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "charts/person_entry.h"
#include "paf/records.h"

namespace trevol::ahnentafel {

// Printer and chart file take the full 84-character header; the screen
// takes its characters 3 to 81, so that it fits the 80-column screen.
inline constexpr std::size_t kHeaderLength = 84;
inline constexpr std::size_t kScreenHeaderStart = 2;
inline constexpr std::size_t kScreenHeaderLength = 79;

// The printer pages of the chart: a break follows the entry during which
// the line counter passes the limit of the printer type.
inline constexpr int kDotMatrixPageLines = 68;
inline constexpr int kLaserPageLines = 72;
// The line counter after the title block and after a page break.
inline constexpr int kLinesAfterTitleBlock = 7;
inline constexpr int kLinesAfterPageBreak = 3;
inline constexpr int kFirstNumberedPage = 2;

enum class RinDisplay { Hidden, Shown };

// 31 plus signs, " Generation ", the generation label left-justified in a
// field of 5, 36 plus signs.
std::string generationHeader(int generation);
std::string screenGenerationHeader(int generation);

// 30 spaces, then the chart name.
std::string titleLine(std::string_view chartName);

// " (143)" when RINs are shown, otherwise empty.
std::string rinText(RinDisplay display, Rin rin);

// The lines of one listed ancestor apart from the Ahnentafel number: they
// depend on the person alone, so a person who stands in the index under
// several numbers has the same lines under each.
struct PersonLines {
  // Two spaces, the name, the RIN text, then the birth (or, without a birth
  // date, the christening).
  std::string afterNumber;
  // The death (or, without a death date, the burial); nothing when the
  // person has neither.
  std::optional<std::string> second;
};
PersonLines personLines(const PersonEntry& person, std::string_view rin);
// The main line: the Ahnentafel number with its sign position and every
// digit, then the person's part of the line; built into `line`, whose
// storage is reused from entry to entry.
void buildMainLine(double number, const PersonLines& person, std::string& line);
std::optional<std::string> secondLine(const PersonEntry& person);
// The base individual's spouse: the name, the RIN text, the birth date and
// the first three pieces of the birth place, with no christening in its
// place.
std::string spouseLine(const PersonEntry& spouse, std::string_view rin);

// 60 spaces, "Page " and the page number as a printed number.
std::string pageLine(int page);

}  // namespace trevol::ahnentafel
