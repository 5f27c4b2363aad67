#pragma once
// The databases the benchmarks run on, made by the PAF writer from a seeded
// generator, so that every run measures the same files.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/harness.h"
#include "paf/records.h"
#include "writer/paf_writer.h"

namespace trevol::bench {

// ---- A collapsed pedigree

// A small population marrying among itself: kPeoplePerGeneration people in
// each of kDataGenerations generations, every one a child of a couple of the
// generation above, chosen at random; about one person in five has a mother
// but no recorded father, so the pedigree grows by about 1.78 per
// generation, and four generations more give about ten times the records.
constexpr int kPeoplePerGeneration = 64;
constexpr int kDataGenerations = 60;
constexpr std::int64_t kLargeIndexRecords = 10'000'000;
constexpr int kGenerationsPerTenfold = 4;

struct Pedigree {
  writer::PafDatabase db;
  // parents[r] = (father, mother) of RIN r, 0 for none.
  std::vector<std::pair<Rin, Rin>> parents;
};

// RIN 1 is the base; generation g (0-based) holds RINs g * P + 1 to
// (g + 1) * P, men at odd positions.
Pedigree collapsedPedigree();

// The number of records the index of RIN 1 holds for a generations answer.
std::int64_t indexRecords(const Pedigree& pedigree, int generations);

// The fewest generations whose index of RIN 1 holds kLargeIndexRecords.
int largeIndexGenerations(const Pedigree& pedigree);

// Builds the index of RIN 1 through the real builder with no console at
// all: the count of its size, the build into a temporary file and the
// replacement of the index file, as the program does them.
Measurement buildIndexOf(const std::string& directory, int generations);

// ---- People with every field, for the charts

// A full pedigree of 20 generations (every number from 1 to 2^20 - 1, about
// a million records) over people with names, dates and places at every
// level, so that the lines are as long as those of a real database; the
// RINs are spread over the people as in a pedigree that collapses.
constexpr int kChartPeople = 30000;
constexpr int kChartGenerations = 20;

void writeChartDatabase(const std::string& directory);

// The index of every number from 1 to 2^20 - 1, or of the first `count`
// of them.
std::int64_t writeFullPedigreeIndex(const std::string& path,
                                    std::int64_t count = (std::int64_t{1} << kChartGenerations) - 1);

// ---- Names to search

// The highest RIN a PAF file can hold; the one individual with the surname
// searched for is the last, so the scan reads every record.
constexpr int kSearchIndividuals = kLargestRin;

void writeSearchDatabase(const std::string& directory);

// ---- A database at the format's limits, for the export and the import

// 65,535 individuals and 32,767 families (family links kept to 15 bits, as
// the import keeps them), every person with a name, a birth date and place
// and a death date, every family with a marriage; each person but the
// oldest a child of a family of people with higher RINs, so the pedigree
// has no loops. `individuals` makes a smaller one of the same kind.
constexpr int kExportIndividuals = kLargestRin;
constexpr int kExportFamilies = 32767;

void writeExportDatabase(const std::string& directory, int individuals = kExportIndividuals);

}  // namespace trevol::bench
