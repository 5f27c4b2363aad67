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

// The text of a name link, the cache's own where there is a cache, else
// read into `read`: it is taken before the next link is looked up, which
// may take the same slot of the cache.
std::string_view nameText(const PafFiles& paf, Link link, NameTextCache* cache, std::string& read) {
  if (cache) return cache->text(paf, link);
  read = readNameText(paf, link);
  return read;
}

// substr stops at the end of a shorter text, which then compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The test is made on the text as stored, before it is put in capitals, so
// a stored "Unknown" in mixed case is shown as UNKNOWN while "UNKNOWNS" is
// hidden.
std::string surnameText(const PafFiles& paf, Link link, NameTextCache* cache) {
  std::string read;
  std::string_view stored = nameText(paf, link, cache, read);
  if (stored.empty() || stored == " ") return kUnknownSurname;
  if (startsWith(stored, "UNKNOWN") || startsWith(stored, " UNKNOWN")) return kUnknownSurname;
  return displayNameCase(stored);
}

std::string behind(std::string_view separator, std::string_view name) {
  if (name.empty()) return {};
  std::string text(separator);
  text += name;
  return text;
}

std::array<std::string, 4> placePieces(const PafFiles& paf, const PlaceLinks& links, NameTextCache* cache) {
  std::string read;
  std::array<std::string, 4> pieces;
  pieces[0] = nameText(paf, links[0], cache, read);
  for (std::size_t level = 1; level < pieces.size(); ++level) {
    pieces[level] = behind(", ", nameText(paf, links[level], cache, read));
  }
  return pieces;
}

// Used for birth and death, whose places are read even if the date is empty.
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

// No part may view the text being extended, since reserve can move its buffer.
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
  std::string read;
  entry.given1 = behind(", ", nameText(paf, record.givenName(1), cache, read));
  entry.given2 = behind(entry.given1.empty() ? ", " : " ", nameText(paf, record.givenName(2), cache, read));
  entry.given3 = behind(entry.given2.empty() ? ",, " : " ", nameText(paf, record.givenName(3), cache, read));
  return entry;
}

PersonEntry assemblePersonEntry(const PafFiles& paf, Rin rin) { return assemblePersonEntry(paf, paf.individual(rin)); }

}  // namespace trevol
