#pragma once
// Writes a PAF 2 database (indiv2.dat, marr2.dat, name2.dat) from a
// description in C++: the test databases, the demo database and the
// GEDCOM import are all made with it. Not part of the program, which only
// reads PAF files.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "paf/records.h"
#include "platform/disk.h"

namespace trevol::writer {

// Date qualifiers as stored.
enum class DateQualifier : std::uint8_t { Before = 0, About = 1, Exact = 2, After = 3 };

// The four stored bytes of a date: the fields packed as they are (year
// 0-4095, month and day 0-31, dual offset 0-255; a value outside its field
// is std::invalid_argument). A year of 0 is no date to the reader.
PafDate encodePafDate(int year, int month = 0, int day = 0, DateQualifier qualifier = DateQualifier::Exact,
                      int dualOffset = 0);

// Up to four place levels, level 1 first; empty levels are stored as link 0.
using Place = std::array<std::string, 4>;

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
  // RINs and family links count from 1 in the order of adding. Adding
  // beyond kMaxPeople or kMaxFamilies is std::invalid_argument.
  Rin addPerson(const Person& person);
  Link addFamily(const Family& family);
  // A family of the two, set as the own family of both (when they have
  // none yet).
  Link marry(Rin husband, Rin wife, PafDate date = {}, const Place& place = {});
  // Makes the child a child of the family.
  void setParents(Rin child, Link family);

  Person& person(Rin rin) { return people_.at(rin - 1u); }
  Family& family(Link link) { return families_.at(link - 1u); }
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

 private:
  std::vector<Person> people_;
  std::vector<Family> families_;
};

}  // namespace trevol::writer
