#include "charts/person_entry.h"

#include <string_view>

#include "paf/dates.h"
#include "paf/names.h"

namespace trevol {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The test is made on the text as stored, before it is put in capitals, so
// a stored "Unknown" in mixed case is shown as UNKNOWN while "UNKNOWNS" is
// hidden.
std::string surnameText(const PafFiles& paf, Link link) {
  std::string stored = readNameText(paf, link);
  if (stored.empty() || stored == " ") return kUnknownSurname;
  if (startsWith(stored, "UNKNOWN") || startsWith(stored, " UNKNOWN")) return kUnknownSurname;
  return displayNameCase(stored);
}

std::string behind(std::string_view separator, const std::string& name) {
  if (name.empty()) return {};
  return joinTexts({separator, name});
}

EventTexts eventTexts(const PafFiles& paf, const PafDate& date, const PlaceLinks& place) {
  EventTexts event;
  event.date = decodePafDate(date);
  event.place = placePieces(paf, place);
  return event;
}

// The christening and burial places are read only when their date is there.
EventTexts eventTextsWhenDated(const PafFiles& paf, const PafDate& date, const PlaceLinks& place) {
  EventTexts event;
  event.date = decodePafDate(date);
  if (!event.date.empty()) event.place = placePieces(paf, place);
  return event;
}

}  // namespace

std::array<std::string, 4> placePieces(const PafFiles& paf, const PlaceLinks& links) {
  return {readNameText(paf, links[0]), behind(", ", readNameText(paf, links[1])),
          behind(", ", readNameText(paf, links[2])), behind(", ", readNameText(paf, links[3]))};
}

void appendTexts(std::string& text, std::initializer_list<std::string_view> parts) {
  std::size_t size = text.size();
  for (std::string_view part : parts) size += part.size();
  text.reserve(size);
  for (std::string_view part : parts) text += part;
}

std::string joinTexts(std::initializer_list<std::string_view> parts) {
  std::string text;
  appendTexts(text, parts);
  return text;
}

PersonEntry assemblePersonEntry(const PafFiles& paf, const IndividualRecord& record) {
  PersonEntry entry;
  entry.birth = eventTexts(paf, record.birthDate(), record.birthPlace());
  entry.death = eventTexts(paf, record.deathDate(), record.deathPlace());
  entry.christening = eventTextsWhenDated(paf, record.christeningDate(), record.christeningPlace());
  entry.burial = eventTextsWhenDated(paf, record.burialDate(), record.burialPlace());

  entry.surname = surnameText(paf, record.surname());
  std::string first = readNameText(paf, record.givenName(1));
  std::string second = readNameText(paf, record.givenName(2));
  std::string third = readNameText(paf, record.givenName(3));
  entry.given1 = behind(", ", first);
  entry.given2 = behind(entry.given1.empty() ? ", " : " ", second);
  entry.given3 = behind(entry.given2.empty() ? ",, " : " ", third);
  return entry;
}

PersonEntry assemblePersonEntry(const PafFiles& paf, Rin rin) {
  return assemblePersonEntry(paf, paf.individual(rin));
}

}  // namespace trevol
