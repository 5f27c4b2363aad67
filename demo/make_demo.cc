// Writes the demo database: a fictional family, thirteen generations of
// ancestors of one man born in 1985, with cousin marriages so that many
// ancestors stand in the pedigree more than once. Every person is invented;
// the generator is deterministic, so every build writes the same files.
//
//   trevol_make_demo DIRECTORY

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "paf/dates.h"
#include "testing/seeded_random.h"
#include "writer/paf_writer.h"

namespace {

using trevol::kLastShownYear;
using trevol::Link;
using trevol::PafDate;
using trevol::Rin;
using trevol::writer::DateQualifier;
using trevol::writer::encodePafDate;
using trevol::writer::PafDatabase;
using trevol::writer::Person;
using trevol::writer::Place;

// Generation 1 is the base person; generation 13 are the founders.
constexpr int kGenerations = 13;
// People per generation of ancestors, generation 1 first. Fewer people than
// the 2^(g-1) places of a full pedigree make ancestors repeat.
constexpr std::array<int, kGenerations> kGenerationSizes = {1, 2, 4, 6, 10, 16, 22, 28, 32, 36, 36, 32, 28};
constexpr int kBaseBirthYear = 1985;
// Puts generation 13 at 1985 - 12 * 27 = 1661, before the random spread of a few years.
constexpr int kYearsPerGeneration = 27;

using Random = trevol::testing::SeededRandom;

// There are 28 surnames for the 28 founders, so each founder starts with a different one; later
// generations take the father's.
const std::vector<std::string> kSurnames = {
    "ASHBY",    "BRENNER",  "CALLOWAY", "DEERING",  "ELLSWORTH", "FAIRCHILD",    "GARRICK",
    "HOLLOWAY", "IVERSON",  "JESSUP",   "KEMPER",   "LANGSTON",  "MERRIWEATHER", "NORCROSS",
    "OAKLEY",   "PRENTICE", "QUINLAN",  "ROWE",     "STANHOPE",  "THORNBURY",    "UPTON",
    "VANCE",    "WHITLOCK", "YARDLEY",  "ALDRIDGE", "BECKWITH",  "COLFAX",       "DUNMORE"};
const std::vector<std::string> kMenNames = {"John",   "William", "Thomas",  "Samuel",    "Jacob",  "Henry",
                                            "George", "Daniel",  "Isaac",   "Joseph",    "Peter",  "Abraham",
                                            "Martin", "Lewis",   "Charles", "Frederick", "Walter", "Edward",
                                            "Albert", "Frank",   "Robert",  "James",     "Nathan", "Elias"};
const std::vector<std::string> kWomenNames = {"Mary",    "Elizabeth", "Catherine", "Anna",    "Margaret",  "Sarah",
                                              "Susanna", "Barbara",   "Hannah",    "Rebecca", "Magdalena", "Esther",
                                              "Martha",  "Lydia",     "Rachel",    "Emma",    "Clara",     "Ida",
                                              "Louisa",  "Alice",     "Florence",  "Dorothy", "Ruth",      "Helen"};

// Places by the years in which the family lived there: one to four levels.
struct Region {
  int fromYear;
  std::vector<Place> places;
};
// Ordered by rising first year, since placeIn takes the last region that has begun. A region ends
// where the next one starts.
const std::vector<Region> kRegions = {
    {0,
     {{"Bristol", "Gloucestershire", "England", ""},
      {"Kent", "England", "", ""},
      {"Heidelberg", "Baden", "Germany", ""},
      {"Pennsylvania", "", "", ""},
      {"Philadelphia", "Philadelphia", "Pennsylvania", ""}}},
    {1730,
     {{"Lancaster", "Lancaster", "Pennsylvania", ""},
      {"Lititz", "Lancaster", "Pennsylvania", ""},
      {"York", "York", "Pennsylvania", ""},
      {"Frederick", "Frederick", "Maryland", ""},
      {"Virginia", "", "", ""}}},
    {1810,
     {{"Wooster", "Wayne", "Ohio", "USA"},
      {"Canton", "Stark", "Ohio", "USA"},
      {"Ohio", "", "", ""},
      {"Fort Wayne", "Allen", "Indiana", "USA"}}},
    {1890,
     {{"Springfield", "Sangamon", "Illinois", "USA"},
      {"Peoria", "Peoria", "Illinois", "USA"},
      {"Chicago", "Cook", "Illinois", "USA"},
      {"Iowa", "USA", "", ""}}},
};

// A day of the year, and the day some days after it (within the year).
struct Day {
  int month;
  int day;
};

// Counts every month as 28 days, so the result exists in any month: 15 days after 20 March is day
// 35, which becomes 7 April. The true gap can therefore be a few days longer than asked.
Day daysAfter(Day from, int days) {
  from.day += days;
  while (from.day > 28 && from.month < 12) {
    from.day -= 28;
    ++from.month;
  }
  // Only December can still be above 28 here. The cap keeps the date in its year, so an event 10
  // days after 25 December falls on the 28th.
  from.day = std::min(from.day, 28);
  return from;
}

// People and couples refer to each other by their index in the two vectors, because indexes stay
// valid while the vectors grow; -1 means none.
struct Planned {
  Person person;
  int generation = 0;
  // The plain year, kept apart from the encoded birth date, which may be missing or only
  // approximate. The marriage dates are worked out from it.
  int birthYear = 0;
  int parents = -1;    // index of the parents' couple
  int ownCouple = -1;  // index of the person's own couple
  // False for people outside the base person's pedigree: the extra brothers and sisters, the wife
  // and her children.
  bool ancestor = true;
};

struct Couple {
  int husband = -1;
  int wife = -1;
  std::vector<int> children;
  PafDate marriage{};
  Place marriagePlace{};
};

class DemoFamily {
 public:
  // The fixed seed makes each run draw the same sequence. Adding, removing or moving any draw
  // changes what follows it in the database.
  DemoFamily() : random_(1750) { plan(); }

  void write(const std::string& directory) const;

 private:
  void plan();
  void planFounders();
  void planChildren(int generation);
  void pairUp(int generation);
  void addOtherChildren();
  void addBaseFamily();
  void dateEveryone();
  void dateMarriages();
  void addSpecialCases();

  // The returned index is the person's lasting handle. A reference obtained from at() may dangle
  // after this call, since the vector can move its contents.
  int add(Planned planned) {
    people_.push_back(std::move(planned));
    return static_cast<int>(people_.size()) - 1;
  }
  // Records the couple on both spouses, so each person can hold one marriage; a second call for
  // the same person would replace the first link.
  int marry(int husband, int wife) {
    couples_.push_back(Couple{husband, wife, {}, {}, {}});
    int couple = static_cast<int>(couples_.size()) - 1;
    people_[static_cast<std::size_t>(husband)].ownCouple = couple;
    people_[static_cast<std::size_t>(wife)].ownCouple = couple;
    return couple;
  }
  Planned& at(int index) { return people_[static_cast<std::size_t>(index)]; }
  const Planned& at(int index) const { return people_[static_cast<std::size_t>(index)]; }
  Couple& couple(int index) { return couples_[static_cast<std::size_t>(index)]; }

  Planned childOf(int coupleIndex, int generation, char sex);
  std::array<std::string, 3> givenNames(char sex);
  PafDate eventDate(int year, Day on, int percentExact);
  Day randomDay();
  const Place& placeIn(int year);

  Random random_;
  std::vector<Planned> people_;
  std::vector<Couple> couples_;
  // One slot more than there are generations, so that the generation number is the index. Slot 0
  // stays empty, and people who are not ancestors are not entered, so pairUp never sees them.
  std::vector<std::vector<int>> generations_ = std::vector<std::vector<int>>(kGenerations + 1);
  int base_ = -1;
};

// Also used for generation 0, the base person's children, where it gives 2012.
int generationYear(int generation) { return kBaseBirthYear - (generation - 1) * kYearsPerGeneration; }

std::array<std::string, 3> DemoFamily::givenNames(char sex) {
  const std::vector<std::string>& names = sex == 'M' ? kMenNames : kWomenNames;
  std::array<std::string, 3> given{random_.pick(names), "", ""};
  // Read as percentages, 45 in 100 have more than one name and 20 in 100 of those have three:
  // about 55 with one name, 36 with two and 9 with three.
  int count = random_.chance(45) ? (random_.chance(20) ? 3 : 2) : 1;
  for (int i = 1; i < count; ++i) {
    // Redrawn until it differs from the names already given, so nobody is called John John.
    std::string name = random_.pick(names);
    while (std::find(given.begin(), given.end(), name) != given.end()) name = random_.pick(names);
    given[static_cast<std::size_t>(i)] = name;
  }
  return given;
}

// Founders have no parents, so they are married here and not in pairUp, man i to woman i.
void DemoFamily::planFounders() {
  int size = kGenerationSizes[kGenerations - 1];
  std::vector<int> men;
  std::vector<int> women;
  for (int i = 0; i < size / 2; ++i) {
    Planned man;
    man.generation = kGenerations;
    man.person.surname = kSurnames[static_cast<std::size_t>(i) % kSurnames.size()];
    man.person.sex = 'M';
    man.person.given = givenNames('M');
    men.push_back(add(man));
    Planned woman;
    woman.generation = kGenerations;
    // The women continue in the list where the men stop: with 28 founders the men take surnames 0
    // to 13 and the women 14 to 27.
    woman.person.surname = kSurnames[static_cast<std::size_t>(i + size / 2) % kSurnames.size()];
    woman.person.sex = 'F';
    woman.person.given = givenNames('F');
    women.push_back(add(woman));
  }
  for (std::size_t i = 0; i < men.size(); ++i) marry(men[i], women[i]);
  // Men first, then women: addSpecialCases relies on this order to find a woman at the middle of
  // the list.
  generations_[kGenerations] = men;
  generations_[kGenerations].insert(generations_[kGenerations].end(), women.begin(), women.end());
}

// Only builds the child. The caller must add it to the people and enter its index in the couple's
// children, or the family link is lost when the database is written.
Planned DemoFamily::childOf(int coupleIndex, int generation, char sex) {
  Planned child;
  child.generation = generation;
  child.parents = coupleIndex;
  child.person.sex = sex;
  child.person.surname = at(couple(coupleIndex).husband).person.surname;
  child.person.given = givenNames(sex);
  return child;
}

// Every couple of the generation above has at least one child here, so
// that everyone planned is an ancestor of the base person; the rest are
// spread at random, which gives the brothers and sisters whose
// descendants marry each other.
void DemoFamily::planChildren(int generation) {
  std::vector<int> parentCouples;
  for (int person : generations_[static_cast<std::size_t>(generation + 1)]) {
    // Going by the men alone takes each couple once. The generation above must already be married,
    // or ownCouple would still be -1.
    if (at(person).person.sex == 'M') parentCouples.push_back(at(person).ownCouple);
  }
  random_.shuffle(parentCouples);
  int size = kGenerationSizes[static_cast<std::size_t>(generation - 1)];
  std::vector<char> sexes;
  // Alternating sexes give as many men as women for an even size, which pairUp needs. Generation 1
  // has size 1 and so gets its one man.
  for (int i = 0; i < size; ++i) sexes.push_back(i % 2 == 0 ? 'M' : 'F');
  random_.shuffle(sexes);
  for (int i = 0; i < size; ++i) {
    // The first children go to one couple each, the rest to couples picked at random. Generation
    // 12 has 32 children for 14 couples, so 14 are dealt out and 18 are picked. A generation
    // smaller than the number of couples above it would leave some couples without a child.
    int parents = i < static_cast<int>(parentCouples.size()) ? parentCouples[static_cast<std::size_t>(i)]
                                                             : random_.pick(parentCouples);
    int child = add(childOf(parents, generation, sexes[static_cast<std::size_t>(i)]));
    couple(parents).children.push_back(child);
    generations_[static_cast<std::size_t>(generation)].push_back(child);
  }
}

// Men and women of one generation marry, never a brother and a sister.
void DemoFamily::pairUp(int generation) {
  std::vector<int> men;
  std::vector<int> women;
  for (int person : generations_[static_cast<std::size_t>(generation)]) {
    (at(person).person.sex == 'M' ? men : women).push_back(person);
  }
  // The whole order of the women is drawn again until no pair shares its parents. The limit ends
  // the search when the sizes allow no such pairing, and main reports the error.
  for (int attempt = 0;; ++attempt) {
    random_.shuffle(women);
    bool siblings = false;
    // Founders all have parents -1 and would count as siblings of each other, which is why they
    // must not be passed to this method.
    for (std::size_t i = 0; i < men.size(); ++i) siblings = siblings || at(men[i]).parents == at(women[i]).parents;
    if (!siblings) break;
    if (attempt > 10000) throw std::runtime_error("no pairing without siblings");
  }
  for (std::size_t i = 0; i < men.size(); ++i) marry(men[i], women[i]);
}

// Brothers and sisters who are not ancestors, for a fuller database.
void DemoFamily::addOtherChildren() {
  std::size_t planned = couples_.size();
  for (std::size_t c = 0; c < planned; ++c) {
    int generation = at(couples_[c].husband).generation;
    // A couple of generation 2 would give the base person a brother or sister, so extra children
    // start with couples of generation 3, whose child stands in generation 2.
    if (generation < 3 || !random_.chance(30)) continue;
    Planned child = childOf(static_cast<int>(c), generation - 1, random_.chance(50) ? 'M' : 'F');
    child.ancestor = false;
    int index = add(child);
    couples_[c].children.push_back(index);
  }
}

// The base person's wife and two children.
void DemoFamily::addBaseFamily() {
  Planned wife;
  wife.generation = 1;
  wife.ancestor = false;
  wife.person.surname = "MERRIWEATHER";
  wife.person.sex = 'F';
  wife.person.given = {"Laura", "Jean", ""};
  // This local hides the method of the same name, so the couple is reached through couples_ below.
  int couple = marry(base_, add(wife));
  for (char sex : {'F', 'M'}) {
    Planned child = childOf(couple, 0, sex);
    child.ancestor = false;
    int index = add(child);
    couples_[static_cast<std::size_t>(couple)].children.push_back(index);
  }
}

const Place& DemoFamily::placeIn(int year) {
  const Region* region = &kRegions.front();
  for (const Region& r : kRegions) {
    // The last region that has begun wins: 1800 gives the one from 1730, and 1810 already the
    // next.
    if (year >= r.fromYear) region = &r;
  }
  return random_.pick(region->places);
}

// A date on the day: mostly exact, otherwise about, before or after, and
// before 1752 a January to March date often with its dual year.
PafDate DemoFamily::eventDate(int year, Day on, int percentExact) {
  int month = on.month;
  int day = on.day;
  int roll = random_.below(100);
  if (roll < percentExact) {
    int dual = year < 1752 && month <= 3 && random_.chance(70) ? 1 : 0;
    // A day of 0 leaves an exact date with month and year only.
    if (random_.chance(15)) day = 0;
    return encodePafDate(year, month, day, DateQualifier::Exact, dual);
  }
  // From here the roll counts from 0 within the share that is not exact, so the limits below are
  // parts of rest.
  roll -= percentExact;
  int rest = 100 - percentExact;
  if (roll < rest / 2) return encodePafDate(year, 0, 0, DateQualifier::About);
  if (roll < rest * 3 / 4) return encodePafDate(year, random_.chance(50) ? month : 0, 0, DateQualifier::Before);
  return encodePafDate(year, 0, 0, DateQualifier::After);
}

// Days stop at 28 so that they exist in every month. The braces fix the order of the two draws,
// month first, which plain function arguments would not.
Day DemoFamily::randomDay() { return Day{random_.between(1, 12), random_.between(1, 28)}; }

void DemoFamily::dateEveryone() {
  for (Planned& planned : people_) {
    int year = generationYear(planned.generation) + random_.between(-3, 3);
    // Brothers and sisters outside the pedigree get a wider spread. The base person's wife has no
    // parents here and keeps the narrow one.
    if (planned.parents >= 0 && !planned.ancestor) year = generationYear(planned.generation) + random_.between(-4, 6);
    // The base person's children, born before the last year that dates show.
    if (planned.generation == 0) year = random_.between(2005, static_cast<int>(kLastShownYear));
    planned.birthYear = year;
    Person& person = planned.person;
    // Older generations have fewer exact dates: 60 in 100 from generation 9 upwards, 85 below
    // that.
    int percentExact = planned.generation >= 9 ? 60 : 85;
    // In the old parish registers many are known by their christening only.
    bool christeningOnly = planned.generation >= 8 && random_.chance(25);
    // Drawn even when only the christening is recorded, because the christening day is counted
    // from it.
    Day born = randomDay();
    if (!christeningOnly) {
      person.birth = eventDate(year, born, percentExact);
      person.birthPlace = placeIn(year);
    }
    if (christeningOnly || random_.chance(20)) {
      Day christened = daysAfter(born, random_.between(3, 20));
      person.christening = encodePafDate(year, christened.month, christened.day, DateQualifier::Exact);
      person.christeningPlace = christeningOnly ? placeIn(year) : person.birthPlace;
    }
    // The base person, his wife, his children and everyone of generation 2 get no death or burial.
    if (planned.generation < 3) continue;
    int deathYear = year + random_.between(48, 88);
    // Someone born in 1931 who reaches 78 dies in 2009 and is recorded; at 79 the death and burial
    // stay empty.
    if (deathYear > 2009) continue;  // still living
    bool burialOnly = random_.chance(20);
    Day died = randomDay();
    if (!burialOnly) {
      person.death = eventDate(deathYear, died, percentExact);
      person.deathPlace = placeIn(deathYear);
    }
    if (burialOnly || random_.chance(30)) {
      Day buried = daysAfter(died, random_.between(2, 5));
      person.burial = encodePafDate(deathYear, buried.month, buried.day, DateQualifier::Exact);
      // With a recorded death the burial takes the same place; without one it needs a place of its
      // own.
      person.burialPlace = burialOnly ? placeIn(deathYear) : person.deathPlace;
    }
  }
}

void DemoFamily::dateMarriages() {
  for (Couple& c : couples_) {
    // An upper limit for the first child's year, one generation after the husband's; children born
    // earlier lower it.
    int firstChild = generationYear(at(c.husband).generation) + kYearsPerGeneration;
    for (int child : c.children) firstChild = std::min(firstChild, at(child).birthYear);
    int spousesBorn = std::max(at(c.husband).birthYear, at(c.wife).birthYear);
    // One to three years before the first child, but not before the younger spouse is 18. With
    // spouses born in 1880 and 1882, a first child of 1901 and a draw of 2, 1899 is raised to
    // 1900.
    int year = std::max(firstChild - random_.between(1, 3), spousesBorn + 18);
    c.marriage = eventDate(year, randomDay(), 85);
    c.marriagePlace = placeIn(year);
  }
}

// People the demo shows on purpose.
void DemoFamily::addSpecialCases() {
  // A founder's wife of unknown name, and one known by her first name only.
  std::vector<int>& founders = generations_[kGenerations];
  // With 28 founders this is index 14, the first woman, since the men fill the first half.
  int unnamed = founders[founders.size() / 2];
  at(unnamed).person.surname = "UNKNOWN";
  at(unnamed).person.given = {"", "", ""};
  int maryOnly = founders[founders.size() / 2 + 1];
  at(maryOnly).person.surname = "UNKNOWN";
  at(maryOnly).person.given = {"Mary", "", ""};
  // A founder known by his surname only.
  at(founders[1]).person.given = {"", "", ""};
  // Three given names in the base's own line.
  at(base_).person.given = {"Daniel", "Walter", "Frederick"};
  // Born on 5 December 1750 in Lancaster, Lancaster, Pennsylvania: one of
  // generation 10 whose children came late enough for that.
  auto lateParent = std::find_if(generations_[10].begin(), generations_[10].end(), [&](int person) {
    const Couple& own = couples_[static_cast<std::size_t>(at(person).ownCouple)];
    // Children must be born in 1771 or later, so that a parent born in 1750 is at least 21. The
    // parent's own planned year does not matter, as it is replaced below.
    return std::all_of(own.children.begin(), own.children.end(),
                       [&](int child) { return at(child).birthYear >= 1750 + 21; });
  });
  if (lateParent == generations_[10].end()) throw std::runtime_error("nobody of generation 10 can be born in 1750");
  int lancaster = *lateParent;
  Person& born1750 = at(lancaster).person;
  born1750.given = born1750.sex == 'M' ? std::array<std::string, 3>{"Johann", "Jacob", "Henry"}
                                       : std::array<std::string, 3>{"Anna", "Maria", "Barbara"};
  born1750.birth = encodePafDate(1750, 12, 5, DateQualifier::Exact);
  born1750.birthPlace = {"Lancaster", "Lancaster", "Pennsylvania", ""};
  // Kept in step with the new date, because dateMarriages reads this year and not the encoded one.
  at(lancaster).birthYear = 1750;
}

// The order matters. Each generation needs the one above it married, the dates need everyone
// planned, the special cases need the birth years, and the marriages come last because a special
// case moves a birth to 1750. Generation 1 is not paired, as addBaseFamily supplies the wife.
void DemoFamily::plan() {
  planFounders();
  for (int generation = kGenerations - 1; generation >= 1; --generation) {
    planChildren(generation);
    if (generation >= 2) pairUp(generation);
  }
  base_ = generations_[1].front();
  addOtherChildren();
  addBaseFamily();
  dateEveryone();
  addSpecialCases();
  dateMarriages();
}

// The base person is RIN 1, then his wife and children, then everyone else
// generation by generation; the base's marriage is family 1.
void DemoFamily::write(const std::string& directory) const {
  std::vector<int> order = {base_};
  // Generation 1 has only the wife left, then come the two children, so these four people open the
  // database.
  for (int generation : {1, 0}) {
    for (std::size_t i = 0; i < people_.size(); ++i) {
      if (static_cast<int>(i) != base_ && people_[i].generation == generation) order.push_back(static_cast<int>(i));
    }
  }
  for (int generation = 2; generation <= kGenerations; ++generation) {
    for (std::size_t i = 0; i < people_.size(); ++i) {
      if (static_cast<int>(i) != base_ && people_[i].generation == generation) order.push_back(static_cast<int>(i));
    }
  }
  // Maps a person's index in people_ to the RIN, since people are added in another order than they
  // were planned.
  std::vector<Rin> rinOf(people_.size(), 0);
  PafDatabase db;
  for (int index : order) {
    // A copy, because this method leaves the plan unchanged. The family links start at 0 and are
    // set through the database once the couples are added.
    Person person = at(index).person;
    person.ownFamily = 0;
    person.parentsFamily = 0;
    rinOf[static_cast<std::size_t>(index)] = db.addPerson(person);
  }
  std::vector<int> coupleOrder;
  for (std::size_t c = 0; c < couples_.size(); ++c) coupleOrder.push_back(static_cast<int>(c));
  // The base couple was planned last, yet comes first here as the only one of generation 1, which
  // makes it family 1. The stable sort keeps the planned order within a generation.
  std::stable_sort(coupleOrder.begin(), coupleOrder.end(), [&](int a, int b) {
    return at(couples_[static_cast<std::size_t>(a)].husband).generation <
           at(couples_[static_cast<std::size_t>(b)].husband).generation;
  });
  for (int c : coupleOrder) {
    const Couple& planned = couples_[static_cast<std::size_t>(c)];
    Rin husband = rinOf[static_cast<std::size_t>(planned.husband)];
    Rin wife = rinOf[static_cast<std::size_t>(planned.wife)];
    Link family = db.marry(husband, wife, planned.marriage, planned.marriagePlace);
    // The children can be linked only now, because the family's number comes from the marriage
    // just entered.
    for (int child : planned.children) db.setParents(rinOf[static_cast<std::size_t>(child)], family);
  }
  db.write(directory);
  std::printf("demo database: %zu people, %zu families in %s\n", db.personCount(), db.familyCount(), directory.c_str());
}

}  // namespace

// Ends with 2 for a wrong number of arguments, 1 for a failure while planning or writing, and 0
// otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  try {
    // Planned in full before the directory is made, so a plan that fails leaves nothing on the
    // disk.
    DemoFamily family;
    std::filesystem::create_directories(argv[1]);
    family.write(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
