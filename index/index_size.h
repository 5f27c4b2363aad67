#pragma once
// How large an index will be, known before a record is written: the
// records of every generation counted from how many Ahnentafel numbers
// each person holds, without building the index. A pedigree in which a
// person is among their own ancestors doubles its records with every
// generation; the count names one such loop.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "paf/records.h"

namespace trevol {

// A person's father and mother (0: not recorded).
struct Parents {
  Rin father = 0;
  Rin mother = 0;
  int known() const { return (father != 0 ? 1 : 0) + (mother != 0 ? 1 : 0); }
};

struct IndexSize {
  // Every record of the index asked for.
  std::uint64_t records = 0;
  // recordsOfGenerations[N - 1]: the records of an index of N whole
  // generations, for every N up to that of the largest number expanded.
  std::vector<std::uint64_t> recordsOfGenerations;
  std::uint64_t bytes() const;
};

class IndexSizeCounter {
 public:
  // Reads a person's parents from the PAF files; it is asked only about
  // the people whose parents the build would read, once each.
  using ReadParents = std::function<Parents(Rin)>;
  // `rinCount` (the highest RIN of the database and one) sizes its tables;
  // a RIN beyond it makes them grow.
  IndexSizeCounter(ReadParents readParents, std::size_t rinCount);

  // The size of the index of `base` whose numbers below `bound` are
  // expanded, as the builder expands them.
  IndexSize count(Rin base, double bound);
  // One loop among the people counted so far: RINs each the parent of the
  // one before, the first and last the same; empty when there is none.
  std::vector<Rin> findLoop(Rin base) const;

 private:
  // The numbers one generation holds: per person, how many numbers in all
  // (`all`) and how many lie below the prefix of the largest expanded
  // number at this generation (`below`); one number can equal the prefix,
  // held by `prefixHolder` (0 when nobody holds it). The tables are kept
  // from count to count; only the people listed are cleared. Sized by the
  // database, they grow for a RIN beyond it.
  struct Generation {
    std::vector<std::uint64_t> all;
    std::vector<std::uint64_t> below;
    Rin prefixHolder = 0;
    // The people with a number in this generation, each once.
    std::vector<Rin> people;

    void add(Rin rin, std::uint64_t count, std::uint64_t countBelow);
    void addBelow(Rin rin, std::uint64_t countBelow);
    void clear();
    void makeRoomFor(Rin rin);
  };

  const Parents& parentsOf(Rin rin);
  bool wasRead(Rin rin) const { return rin < read_.size() && read_[rin]; }

  ReadParents readParents_;
  std::array<Generation, 2> generations_;
  std::vector<Parents> parents_;
  std::vector<bool> read_;
};

}  // namespace trevol
