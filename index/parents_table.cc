/*
 * Reads a person's parents from the PAF files at the first request and answers later ones from a
 * table indexed by RIN.
 */
#include "index/parents_table.h"

namespace trevol {

ParentsTable::ParentsTable(const PafFiles& individuals, const PafFiles* families)
    : individuals_(individuals), families_(families), parents_(individuals.rinTableSize()) {}

const KnownParents& ParentsTable::read(Rin rin) {
  if (rin >= parents_.size()) parents_.resize(std::size_t{rin} + 1);
  KnownParents& parents = parents_[rin];
  if (parents.known) return parents;
  Link link = individuals_.individual(rin).parentsFamily();
  // Without a link or a family file no family is read, yet the entry still keeps the link and
  // counts as known.
  if (link != 0 && families_) {
    FamilyRecord family = families_->family(link);
    parents.father = family.husband();
    parents.mother = family.wife();
  }
  parents.family = link;
  parents.known = true;
  return parents;
}

}  // namespace trevol
