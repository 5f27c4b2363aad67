#include "charts/person_entry.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>

#include "paf/dates.h"
#include "paf/names.h"

namespace trevol {
namespace {

// Links run from 1, so a power of two above the count gives each of the
// links of a name file of that many records its own slot.
std::size_t slotCountFor(std::int64_t texts) {
  auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(texts, 0)) + 1;
  return std::bit_ceil(std::min(wanted, NameTextCache::kSlots));
}

std::string nameText(const PafFiles& paf, Link link, NameTextCache* cache) {
  return cache ? cache->text(paf, link) : readNameText(paf, link);
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The test is made on the text as stored, before it is put in capitals, so
// a stored "Unknown" in mixed case is shown as UNKNOWN while "UNKNOWNS" is
// hidden.
std::string surnameText(const PafFiles& paf, Link link, NameTextCache* cache) {
  std::string stored = nameText(paf, link, cache);
  if (stored.empty() || stored == " ") return kUnknownSurname;
  if (startsWith(stored, "UNKNOWN") || startsWith(stored, " UNKNOWN")) return kUnknownSurname;
  return displayNameCase(stored);
}

std::string behind(std::string_view separator, const std::string& name) {
  if (name.empty()) return {};
  return joinTexts({separator, name});
}

std::array<std::string, 4> placePieces(const PafFiles& paf, const PlaceLinks& links, NameTextCache* cache) {
  return {nameText(paf, links[0], cache), behind(", ", nameText(paf, links[1], cache)),
          behind(", ", nameText(paf, links[2], cache)), behind(", ", nameText(paf, links[3], cache))};
}

EventTexts eventTexts(const PafFiles& paf, const PafDate& date, const PlaceLinks& place, NameTextCache* cache) {
  EventTexts event;
  event.date = decodePafDate(date);
  event.place = placePieces(paf, place, cache);
  return event;
}

// The christening and burial places are read only when their date is there.
EventTexts eventTextsWhenDated(const PafFiles& paf, const PafDate& date, const PlaceLinks& place,
                               NameTextCache* cache) {
  EventTexts event;
  event.date = decodePafDate(date);
  if (!event.date.empty()) event.place = placePieces(paf, place, cache);
  return event;
}

}  // namespace

NameTextCache::NameTextCache(std::int64_t texts) : slots_(slotCountFor(texts)), slotMask_(slots_.size() - 1) {}

const std::string& NameTextCache::text(const PafFiles& paf, Link link) {
  Slot& slot = slots_[static_cast<std::size_t>(link) & slotMask_];
  if (!slot.filled || slot.link != link) {
    slot.text = readNameText(paf, link);
    slot.link = link;
    slot.filled = true;
  }
  return slot.text;
}

std::array<std::string, 4> placePieces(const PafFiles& paf, const PlaceLinks& links) {
  return placePieces(paf, links, nullptr);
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

PersonEntry assemblePersonEntry(const PafFiles& paf, const IndividualRecord& record, NameTextCache* cache) {
  PersonEntry entry;
  entry.birth = eventTexts(paf, record.birthDate(), record.birthPlace(), cache);
  entry.death = eventTexts(paf, record.deathDate(), record.deathPlace(), cache);
  entry.christening = eventTextsWhenDated(paf, record.christeningDate(), record.christeningPlace(), cache);
  entry.burial = eventTextsWhenDated(paf, record.burialDate(), record.burialPlace(), cache);

  entry.surname = surnameText(paf, record.surname(), cache);
  std::string first = nameText(paf, record.givenName(1), cache);
  std::string second = nameText(paf, record.givenName(2), cache);
  std::string third = nameText(paf, record.givenName(3), cache);
  entry.given1 = behind(", ", first);
  entry.given2 = behind(entry.given1.empty() ? ", " : " ", second);
  entry.given3 = behind(entry.given2.empty() ? ",, " : " ", third);
  return entry;
}

PersonEntry assemblePersonEntry(const PafFiles& paf, Rin rin) { return assemblePersonEntry(paf, paf.individual(rin)); }

}  // namespace trevol
