#pragma once
// The texts by which both charts show a person: the surname in capitals,
// up to three given names with their separators, and the date and place of
// birth, christening, death and burial.

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "paf/paf_files.h"
#include "paf/records.h"

namespace trevol {

// The surname shown for a person whose surname is missing or unknown.
inline constexpr const char* kUnknownSurname = "________";

// Appends the parts to the text, making room for all of them at once: the
// chart lines are built of many short parts.
void appendTexts(std::string& text, std::initializer_list<std::string_view> parts);
// The parts joined without separators.
std::string joinTexts(std::initializer_list<std::string_view> parts);

// One event: its date text (empty, or beginning with a space) and its four
// place pieces. Piece 1 is level 1 as read; pieces 2 to 4 are ", " and the
// level's text, or empty when that level is empty.
struct EventTexts {
  std::string date;
  std::array<std::string, 4> place;

  // The four pieces joined without separators.
  std::string placeText() const { return joinTexts({place[0], place[1], place[2], place[3]}); }
};

// The four place pieces of an event's place links, as EventTexts holds
// them. Every event's place, the marriage included, follows this one rule.
std::array<std::string, 4> placePieces(const PafFiles& paf, const PlaceLinks& links);

struct PersonEntry {
  std::string surname;
  // ", " before the first given name present, " " before a later one, and
  // ",, " before a third name that follows an absent second one.
  std::string given1;
  std::string given2;
  std::string given3;
  EventTexts birth;
  // The christening and burial places are only read when their date is
  // there; otherwise they stay empty.
  EventTexts christening;
  EventTexts death;
  EventTexts burial;

  // Surname and given names joined without separators: "MILLER, Anna Maria".
  std::string nameText() const { return joinTexts({surname, given1, given2, given3}); }
};

// The texts of the name links read so far, so that a text that many people
// share (a surname, a town, a given name) is read and trimmed once. It has
// room for the texts it is made for (at least that many slots, a power of
// two) and at most kSlots: a link takes the slot of its number modulo the
// slot count, replacing the text there. The name file must not change
// while the cache is used.
class NameTextCache {
 public:
  static constexpr std::size_t kSlots = 8192;

  explicit NameTextCache(std::int64_t texts);
  const std::string& text(const PafFiles& paf, Link link);

 private:
  struct Slot {
    Link link = 0;
    bool filled = false;
    std::string text;
  };
  std::vector<Slot> slots_;
  // The slot count less one: the count is a power of two.
  std::size_t slotMask_;
};

// The texts of a record the caller has already read, its name texts read
// through the cache when one is given. The name file must be open.
PersonEntry assemblePersonEntry(const PafFiles& paf, const IndividualRecord& record, NameTextCache* cache = nullptr);
// Reads the individual of the RIN and assembles its texts. The individual
// and name files must be open.
PersonEntry assemblePersonEntry(const PafFiles& paf, Rin rin);

}  // namespace trevol
