#pragma once
// Writes a PAF 2 database (indiv2.dat, marr2.dat, name2.dat) from a
// description in C++: the test databases, the demo database and the
// GEDCOM import are all made with it. Not part of the program, which only
// reads PAF files.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "paf/dates.h"
#include "paf/records.h"
#include "platform/disk.h"

namespace trevol::writer {

using trevol::DateQualifier;

// The four stored bytes of a date: the fields packed as they are (year
// 0-4095, month and day 0-31, dual offset 0-255; a value outside its field
// is std::invalid_argument). A year of 0 is no date to the reader.
PafDate encodePafDate(int year, int month = 0, int day = 0, DateQualifier qualifier = DateQualifier::Exact,
                      int dualOffset = 0);

// Up to four place levels, level 1 first; empty levels are stored as link 0.
using Place = std::array<std::string, kPlaceLevels>;

struct Person {
  std::string surname;
  std::array<std::string, 3> given{};
  char sex = 'M';
  PafDate birth{};
  Place birthPlace{};
  PafDate christening{};
  Place christeningPlace{};
  PafDate death{};
  Place deathPlace{};
  PafDate burial{};
  Place burialPlace{};
  // The family in which the person is a spouse, and the parents' family.
  Link ownFamily = 0;
  Link parentsFamily = 0;
};

struct Family {
  Rin husband = 0;
  Rin wife = 0;
  PafDate marriage{};
  Place marriagePlace{};
};

// The bytes of the three files, for writers that put them in place
// themselves (the import, which replaces a database as a whole).
struct PafFileContents {
  std::string individualFile;
  std::string familyFile;
  std::string nameFile;
};

// The most people and families that 16-bit RINs and links can number, and
// the most name texts (name link 1 is the root of the name tree).
inline constexpr std::size_t kMaxPeople = kLargestRin;
inline constexpr std::size_t kMaxFamilies = kLargestLink;
inline constexpr std::size_t kMaxNameTexts = kLargestLink - 1;

class PafDatabase {
 public:
  PafDatabase() = default;
  PafDatabase(const PafDatabase& other);
  PafDatabase& operator=(const PafDatabase& other);
  PafDatabase(PafDatabase&&) = default;
  PafDatabase& operator=(PafDatabase&&) = default;

  // RINs and family links count from 1 in the order of adding. Adding
  // beyond kMaxPeople or kMaxFamilies is std::invalid_argument.
  Rin addPerson(const Person& person);
  Link addFamily(const Family& family);
  // A family of the two, set as the own family of both (when they have
  // none yet).
  Link marry(Rin husband, Rin wife, PafDate date = {}, const Place& place = {});
  // Makes the child a child of the family.
  void setParents(Rin child, Link family);
  void setOwnFamily(Rin rin, Link family);
  void setSpouses(Link family, Rin husband, Rin wife);

  // A person and a family as they were added, with the links set since. A
  // RIN or link that was never added is std::out_of_range.
  Person person(Rin rin) const;
  Family family(Link link) const;
  Link ownFamily(Rin rin) const { return people_.at(rin - 1u).ownFamily; }
  Link parentsFamily(Rin rin) const { return people_.at(rin - 1u).parentsFamily; }
  Rin husband(Link link) const { return families_.at(link - 1u).husband; }
  Rin wife(Link link) const { return families_.at(link - 1u).wife; }
  std::size_t personCount() const { return people_.size(); }
  std::size_t familyCount() const { return families_.size(); }
  // The number of distinct stored texts (names and place levels, each cut
  // to 17 characters) that the name file will hold.
  std::size_t nameTextCount() const;

  // Writes the three files into the directory (which must exist) on the
  // disk, replacing files of those names; a link of one of the names is
  // not written through but refused. The individual header holds the highest
  // RIN; the name file holds every distinct text once, as a balanced tree
  // under record 2 in the order the name search walks it. Texts that differ
  // but fold alike ("Smith", "SMITH") stay separate records; the search
  // finds the one whose stored bytes sort first. More than
  // kMaxNameTexts texts is std::invalid_argument, before anything is
  // written; a file that cannot be written is std::system_error.
  void write(const std::string& directory, Disk& disk = posixDisk()) const;
  // The bytes that write() writes, with the same checks.
  PafFileContents contents() const;

  // The number of a text in the order of first adding, from 1; 0 is no
  // text.
  using TextNumber = std::uint32_t;
  using PlaceTexts = std::array<TextNumber, kPlaceLevels>;

  // A person and a family as the database holds them: every name and place
  // level as the number of its text, held once for all who share it, as the
  // PAF files hold name links, so that a database of 65,535 people stays
  // small.
  struct StoredPerson {
    TextNumber surname = 0;
    std::array<TextNumber, 3> given{};
    char sex = 'M';
    PafDate birth{};
    PlaceTexts birthPlace{};
    PafDate christening{};
    PlaceTexts christeningPlace{};
    PafDate death{};
    PlaceTexts deathPlace{};
    PafDate burial{};
    PlaceTexts burialPlace{};
    Link ownFamily = 0;
    Link parentsFamily = 0;
  };

  struct StoredFamily {
    Rin husband = 0;
    Rin wife = 0;
    PafDate marriage{};
    PlaceTexts marriagePlace{};
  };

 private:
  TextNumber numberOf(const std::string& text);
  PlaceTexts numbersOf(const Place& place);
  const std::string& textOf(TextNumber number) const;
  Place placeOf(const PlaceTexts& numbers) const;

  std::vector<StoredPerson> people_;
  std::vector<StoredFamily> families_;
  // The texts in the order of first adding, and the number of each: the
  // keys view the texts, which a deque keeps in place as it grows and as it
  // moves (a copy makes its own keys).
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, TextNumber> textNumbers_;
};

}  // namespace trevol::writer
