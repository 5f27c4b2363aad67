// Writes the small database of the end-to-end journeys: four generations
// of the KEMPER family in which first cousins married, so that the
// great-grandparents Jacob KEMPER and Anna Maria MILLER stand in the
// pedigree of Peter KEMPER twice. A second, unrelated Anna MILLER comes
// first in RIN order, so that a search by name has a candidate to decline.
//
//   trevol_journey_db DIRECTORY
//   trevol_journey_db DIRECTORY --wide
//
// With --wide it writes instead a pedigree that takes long to index: 24
// generations of 64 people, every person the child of a couple of the
// generation above, so that the index of RIN 1 doubles with every
// generation asked for (23 generations: 8,388,607 records, 100 MB).
//
// RINs, in the order of adding:
//   1 Peter KEMPER      base        own family 1 (with 2), parents 2
//   2 Ruth OAKLEY       his wife    own family 1
//   3 Frank KEMPER      father      own family 2 (with 4), parents 3
//   4 Mary ROWE         mother      own family 2,          parents 4
//   5 Henry KEMPER      Frank's father, own family 3 (with 6), parents 5
//   6 Clara VANCE       Frank's mother, own family 3
//   7 Lewis ROWE        Mary's father,  own family 4 (with 8)
//   8 Emma KEMPER       Mary's mother,  own family 4,     parents 5
//   9 Anna MILLER       unrelated
//  10 Jacob KEMPER      father of Henry and Emma, own family 5 (with 11)
//  11 Anna Maria MILLER mother of Henry and Emma, own family 5

#include <cstdio>
#include <exception>
#include <string>

#include "testing/people.h"
#include "writer/paf_writer.h"

namespace {

using trevol::testing::person;
using trevol::writer::DateQualifier;
using trevol::writer::encodePafDate;
using trevol::writer::PafDatabase;
using trevol::writer::Person;
using trevol::writer::Place;

const Place kWooster = {"Wooster", "Wayne", "Ohio", "USA"};
const Place kCanton = {"Canton", "Stark", "Ohio", ""};
const Place kLancaster = {"Lancaster", "Lancaster", "Pennsylvania", ""};
const Place kLititz = {"Lititz", "Lancaster", "Pennsylvania", ""};
const Place kYork = {"York", "York", "Pennsylvania", ""};
const Place kHeidelberg = {"Heidelberg", "Baden", "Germany", ""};
const Place kChicago = {"Chicago", "Cook", "Illinois", "USA"};

PafDatabase kemperFamily() {
  PafDatabase db;
  Person peter = person("Kemper", "Peter", "", 'M');
  peter.birth = encodePafDate(1950, 3, 3);
  peter.birthPlace = kWooster;
  Person ruth = person("Oakley", "Ruth", "", 'F');
  ruth.birth = encodePafDate(1952);
  ruth.birthPlace = kCanton;
  Person frank = person("Kemper", "Frank", "", 'M');
  frank.birth = encodePafDate(1920, 2, 14);
  frank.birthPlace = kWooster;
  frank.death = encodePafDate(1990, 1, 2);
  frank.deathPlace = kWooster;
  Person mary = person("Rowe", "Mary", "", 'F');
  mary.christening = encodePafDate(1922, 9, 8);
  mary.christeningPlace = kCanton;
  mary.burial = encodePafDate(1995);
  Person henry = person("Kemper", "Henry", "", 'M');
  henry.birth = encodePafDate(1890, 0, 0, DateQualifier::About);
  henry.birthPlace = kLancaster;
  henry.death = encodePafDate(1950);
  Person clara = person("Vance", "Clara", "", 'F');
  clara.birth = encodePafDate(1893, 7, 20);
  clara.birthPlace = kYork;
  Person lewis = person("Rowe", "Lewis", "", 'M');
  Person emma = person("Kemper", "Emma", "", 'F');
  emma.birth = encodePafDate(1895, 4, 2);
  emma.birthPlace = kLancaster;
  Person otherAnna = person("Miller", "Anna", "", 'F');
  otherAnna.birth = encodePafDate(1901);
  otherAnna.birthPlace = kChicago;
  Person jacob = person("Kemper", "Jacob", "", 'M');
  jacob.birth = encodePafDate(1862);
  jacob.birthPlace = kHeidelberg;
  jacob.death = encodePafDate(1930);
  jacob.deathPlace = kLancaster;
  Person anna = person("Miller", "Anna", "Maria", 'F');
  anna.birth = encodePafDate(1866, 12, 5);
  anna.birthPlace = kLititz;
  anna.burial = encodePafDate(1931);

  for (const Person& p : {peter, ruth, frank, mary, henry, clara, lewis, emma, otherAnna, jacob, anna}) {
    db.addPerson(p);
  }
  db.marry(1, 2, encodePafDate(1976, 6, 12), kCanton);
  db.marry(3, 4, encodePafDate(1946, 5, 5), kWooster);
  db.marry(5, 6, encodePafDate(1915));
  db.marry(7, 8);
  db.marry(10, 11, encodePafDate(1888, 10, 10), kLancaster);
  db.setParents(1, 2);
  db.setParents(3, 3);
  db.setParents(4, 4);
  db.setParents(5, 5);
  db.setParents(8, 5);
  return db;
}

constexpr int kWideGenerations = 24;
constexpr int kWidePeople = 64;

trevol::Rin wideRin(int generation, int k) { return static_cast<trevol::Rin>(generation * kWidePeople + k + 1); }

PafDatabase widePedigree() {
  PafDatabase db;
  for (int g = 0; g < kWideGenerations; ++g) {
    for (int k = 0; k < kWidePeople; ++k) {
      db.addPerson(person("Wide", "G" + std::to_string(g), "P" + std::to_string(k), k % 2 == 0 ? 'M' : 'F'));
    }
  }
  for (int g = 0; g + 1 < kWideGenerations; ++g) {
    for (int pair = 0; pair < kWidePeople / 2; ++pair) {
      trevol::Link family = db.marry(wideRin(g + 1, 2 * pair), wideRin(g + 1, 2 * pair + 1));
      db.setParents(wideRin(g, 2 * pair), family);
      db.setParents(wideRin(g, 2 * pair + 1), family);
    }
  }
  return db;
}

}  // namespace

int main(int argc, char** argv) {
  bool wide = argc == 3 && std::string(argv[2]) == "--wide";
  if (argc != 2 && !wide) {
    std::fprintf(stderr, "usage: trevol_journey_db DIRECTORY [--wide]\n");
    return 2;
  }
  try {
    (wide ? widePedigree() : kemperFamily()).write(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "trevol_journey_db: %s\n", error.what());
    return 1;
  }
  return 0;
}
