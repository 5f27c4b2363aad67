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

namespace trevol::writer {

// Date qualifiers as stored.
enum class DateQualifier : std::uint8_t { Before = 0, About = 1, Exact = 2, After = 3 };

// The four stored bytes of a date. A year of 0 is no date.
PafDate encodePafDate(int year, int month = 0, int day = 0,
                      DateQualifier qualifier = DateQualifier::Exact, int dualOffset = 0);

// Up to four place levels, level 1 first; empty levels are stored as link 0.
using Place = std::array<std::string, 4>;

struct Person {
  std::string surname;
  std::array<std::string, 3> given;
  char sex = 'M';
  PafDate birth{};
  Place birthPlace;
  PafDate christening{};
  Place christeningPlace;
  PafDate death{};
  Place deathPlace;
  PafDate burial{};
  Place burialPlace;
  // The family in which the person is a spouse, and the parents' family.
  Link ownFamily = 0;
  Link parentsFamily = 0;
};

struct Family {
  Rin husband = 0;
  Rin wife = 0;
  PafDate marriage{};
  Place marriagePlace;
};

class PafDatabase {
 public:
  // RINs and family links count from 1 in the order of adding.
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

  // Writes the three files into the directory (which must exist),
  // replacing files of those names. The individual header holds the highest
  // RIN; the name file holds every distinct text once, as a balanced tree
  // under record 2 in the order the name search walks it.
  void write(const std::string& directory) const;

 private:
  std::vector<Person> people_;
  std::vector<Family> families_;
};

}  // namespace trevol::writer
