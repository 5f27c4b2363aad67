/*
 * Makes the PAF databases and index files that benchmarks measure. People and families are
 * gathered in a writer::PafDatabase, which reaches the disk with its write call; for the collapsed
 * pedigree that call is left to the caller and must come before buildIndexOf, which reads the
 * files. Only that pedigree draws random numbers, from a fixed seed; the other data is arithmetic
 * on a counter. The chart index is written record by record without the builder, so its RINs must
 * stay within the people of the chart database.
 */
#include "bench/databases.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "index/index_builder.h"
#include "index/index_file.h"
#include "index/index_replacement.h"
#include "index/index_size.h"
#include "platform/file_system.h"
#include "testing/seeded_random.h"

namespace trevol::bench {
namespace {

// A child has a known mother and, in about 78 cases of 100, a known father, so a line of ancestry
// goes on as 1.78 lines on average. Since 1.78^4 is about 10, kGenerationsPerTenfold depends on
// this figure.
constexpr int kFatherUnknownPercent = 22;

class NoProgress final : public IndexBuildObserver {
 public:
  void expanded(std::int64_t) override {}
};

}  // namespace

// RIN 1 is the base; generation g (0-based) holds RINs g * P + 1 to
// (g + 1) * P, men at odd positions.
Pedigree collapsedPedigree() {
  Pedigree pedigree;
  testing::SeededRandom random(1066);
  auto rinOf = [](int generation, int i) { return static_cast<Rin>(generation * kPeoplePerGeneration + i + 1); };
  for (int g = 0; g < kDataGenerations; ++g) {
    for (int i = 0; i < kPeoplePerGeneration; ++i) {
      writer::Person person;
      person.surname = "BENCH";
      person.given[0] = "P" + std::to_string(rinOf(g, i));
      person.sex = i % 2 == 0 ? 'M' : 'F';
      // No RIN is passed, so people must be added in the order rinOf numbers them: generation 1
      // starts at RIN 65.
      pedigree.db.addPerson(person);
    }
  }
  // Indexed by RIN, so slot 0 stays unused. The last generation keeps {0, 0}, which ends every
  // line there.
  pedigree.parents.assign(static_cast<std::size_t>(kDataGenerations * kPeoplePerGeneration + 1), {0, 0});
  for (int g = 0; g + 1 < kDataGenerations; ++g) {
    // The couples of the generation above: man 2k with woman 2k + 1.
    std::vector<Link> couples;
    // Each wife also heads a family without a husband, so a child with an unknown father still
    // links to a family record.
    std::vector<Link> mothersAlone;
    for (int k = 0; k < kPeoplePerGeneration / 2; ++k) {
      Rin husband = rinOf(g + 1, 2 * k);
      Rin wife = rinOf(g + 1, 2 * k + 1);
      couples.push_back(pedigree.db.marry(husband, wife));
      mothersAlone.push_back(pedigree.db.addFamily({.husband = 0, .wife = wife, .marriage = {}, .marriagePlace = {}}));
    }
    for (int i = 0; i < kPeoplePerGeneration; ++i) {
      int k = random.below(kPeoplePerGeneration / 2);
      bool fatherUnknown = random.below(100) < kFatherUnknownPercent;
      Link family = fatherUnknown ? mothersAlone[static_cast<std::size_t>(k)] : couples[static_cast<std::size_t>(k)];
      Rin child = rinOf(g, i);
      pedigree.db.setParents(child, family);
      // Repeats in memory the link just made, so that indexRecords can count without reading
      // files. In generation 0, k = 5 gives father 75 and mother 76.
      pedigree.parents[child] = {fatherUnknown ? Rin{0} : rinOf(g + 1, 2 * k), rinOf(g + 1, 2 * k + 1)};
    }
  }
  return pedigree;
}

// The number of records the index of RIN 1 holds for a generations answer:
// the records of generation k are the lines of ancestry of length k - 1.
std::int64_t indexRecords(const Pedigree& pedigree, int generations) {
  std::vector<std::int64_t> lines(pedigree.parents.size(), 0);
  lines[1] = 1;
  std::int64_t total = 0;
  for (int k = 1; k <= generations; ++k) {
    // Parents have higher RINs than their children, so adding into `lines` itself would carry
    // counts up several generations in one pass.
    std::vector<std::int64_t> above(lines.size(), 0);
    for (std::size_t r = 1; r < lines.size(); ++r) {
      if (lines[r] == 0) continue;
      // A person reached by several lines counts once for each, as the index repeats them.
      total += lines[r];
      auto [father, mother] = pedigree.parents[r];
      if (father != 0) above[father] += lines[r];
      if (mother != 0) above[mother] += lines[r];
    }
    lines = std::move(above);
  }
  return total;
}

int largeIndexGenerations(const Pedigree& pedigree) {
  // Ends only for a pedigree that reaches kLargeIndexRecords: once the lines run out, more
  // generations add nothing to the total.
  int generations = 1;
  while (indexRecords(pedigree, generations) < kLargeIndexRecords) ++generations;
  return generations;
}

Measurement buildIndexOf(const std::string& directory, int generations) {
  FileSystem files;
  const std::string indexFile = directory + "/trevol.idx";
  // Every build starts without an index: emptying the long index of an
  // earlier run would be timed as well.
  ::unlink(indexFile.c_str());
  Clock::time_point start = Clock::now();
  IndexBuilder builder(files, directory + "/indiv2.dat", directory + "/marr2.dat");
  TemporaryIndex temporary(files, directory + "/");
  double bound = expansionBound(generations);
  builder.count(1, bound);
  IndexWriter index(temporary.file());
  NoProgress progress;
  Measurement m;
  m.items = builder.build(1, bound, index, progress);
  temporary.commit(indexFile);
  m.seconds = secondsSince(start);
  return m;
}

// No families are added: the pedigree comes from the index that writeFullPedigreeIndex makes.
void writeChartDatabase(const std::string& directory) {
  writer::PafDatabase db;
  for (int i = 0; i < kChartPeople; ++i) {
    writer::Person person;
    person.surname = "Surname" + std::to_string(i % 3000);
    person.given = {"Given" + std::to_string(i % 500), "Middle" + std::to_string(i % 40), ""};
    person.sex = i % 2 == 0 ? 'M' : 'F';
    person.birth = writer::encodePafDate(1600 + i % 350, 1 + i % 12, 1 + i % 28);
    person.birthPlace = {"Town" + std::to_string(i % 1000), "County" + std::to_string(i % 300),
                         "State" + std::to_string(i % 50), "Country"};
    // The same i % 350 as the birth puts each death year 60 years after it.
    person.death = writer::encodePafDate(1660 + i % 350, 1 + i % 12);
    person.deathPlace = {"Town" + std::to_string(i % 900), "County" + std::to_string(i % 200), "", ""};
    db.addPerson(person);
  }
  db.write(directory);
}

std::int64_t writeFullPedigreeIndex(const std::string& path, std::int64_t count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::int64_t n = 1; n <= count; ++n) {
    // 7919 shares no factor with 30000, so any 30000 numbers in a row name every person once;
    // number 1 gets RIN 7920.
    Rin rin = static_cast<Rin>(1 + (n * 7919) % kChartPeople);
    IndexRecordBytes bytes = encodeIndexRecord(IndexRecord{static_cast<double>(n), rin, 1});
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return count;
}

void writeSearchDatabase(const std::string& directory) {
  writer::PafDatabase db;
  for (int rin = 1; rin <= kSearchIndividuals; ++rin) {
    writer::Person person;
    person.surname = rin == kSearchIndividuals ? "ZZYZX" : "S" + std::to_string(rin % 5000);
    person.given[0] = "G" + std::to_string(rin % 3000);
    db.addPerson(person);
  }
  db.write(directory);
}

// Searches by the last name alone and confirms the one candidate, as a user

void writeExportDatabase(const std::string& directory, int individuals) {
  writer::PafDatabase db;
  const writer::Place places[] = {
      {"Ulm", "Alb-Donau", "W\x81rttemberg", "Deutschland"}, {"Cove", "Cache", "Utah", "USA"}, {"", "", "", "England"}};
  for (int rin = 1; rin <= individuals; ++rin) {
    writer::Person person;
    person.surname = "S" + std::to_string(rin % 5000);
    person.given = {"G" + std::to_string(rin % 3000), rin % 3 == 0 ? "H" + std::to_string(rin % 700) : "", ""};
    person.sex = rin % 2 == 1 ? 'M' : 'F';
    person.birth = writer::encodePafDate(1500 + rin % 500, 1 + rin % 12, 1 + rin % 28);
    person.birthPlace = places[rin % 3];
    person.death = writer::encodePafDate(1560 + rin % 450, 0, 0, writer::DateQualifier::About, rin % 2);
    db.addPerson(person);
  }
  // Couples take RINs 2f - 1 and 2f, so half the individuals is the most that fit: 1000 people
  // give 500 families, the last of 999 and 1000.
  int families = std::min(kExportFamilies, individuals / 2);
  for (int family = 1; family <= families; ++family) {
    auto husband = static_cast<Rin>(2 * family - 1);
    auto wife = static_cast<Rin>(2 * family);
    db.marry(husband, wife, writer::encodePafDate(1520 + family % 480, 6), places[family % 3]);
  }
  for (int rin = 1; rin <= individuals; ++rin) {
    int family = rin / 2 + 1 + rin % 97;
    // The family number serves as the link, which relies on the marriages having been added in
    // order from 1. Numbers past the last family leave the person without parents.
    if (family <= families) db.setParents(static_cast<Rin>(rin), static_cast<Link>(family));
  }
  db.write(directory);
}

}  // namespace trevol::bench
