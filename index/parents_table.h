#pragma once
// The parents of people as the PAF files name them: a person's parents'
// family and its husband and wife. Each person is read the first time they
// are asked about; a person asked about many times is read once.

#include <vector>

#include "paf/paf_files.h"
#include "paf/records.h"

namespace trevol {

struct KnownParents {
  bool known = false;
  Link family = 0;
  Rin father = 0;
  Rin mother = 0;
};

class ParentsTable {
 public:
  // `families` may be null: every family then reads as empty.
  ParentsTable(const PafFiles& individuals, const PafFiles* families);

  // A failed read leaves the person unknown, to fail again when asked
  // again. Inline: the fit check asks for every other record of an index.
  const KnownParents& of(Rin rin) {
    if (rin < parents_.size() && parents_[rin].known) return parents_[rin];
    return read(rin);
  }

 private:
  const KnownParents& read(Rin rin);

  const PafFiles& individuals_;
  const PafFiles* families_;
  // One entry for every RIN of the individual file, more only for a RIN
  // named beyond it: memory stays bounded however long the index grows,
  // and small for a small database.
  std::vector<KnownParents> parents_;
};

}  // namespace trevol
