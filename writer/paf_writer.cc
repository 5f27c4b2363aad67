#include "writer/paf_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/paf_file_names.h"
#include "paf/names.h"
#include "platform/file_replacement.h"

namespace trevol::writer {
namespace {

constexpr Link kRootLink = 1;
constexpr Link kFirstTextLink = 2;
// Names that sort at or below this key hang under the root's lower link.
constexpr std::string_view kRootSplitKey = "NAME";

void requireInRange(int value, unsigned high, const char* field) {
  if (value < 0 || static_cast<unsigned>(value) > high)
    throw std::invalid_argument(std::string("date ") + field + " out of range: " + std::to_string(value));
}

// A text as the name file stores it: cut to the field and padded with
// blanks.
std::string storedText(std::string_view text) {
  std::string stored(text.substr(0, std::min(text.size(), kNameTextLength)));
  stored.resize(kNameTextLength, ' ');
  return stored;
}

// The key the name search compares a node by. std::string compares its
// characters as unsigned codes, and a text that is the start of another
// sorts first, as the search does.
std::string searchKey(std::string_view stored) { return foldNameCase(trimNameText(stored)); }

// A record's bytes as the file holds them.
template <std::size_t N>
std::string_view asText(const std::array<std::uint8_t, N>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), N);
}

// A header record: blanks, and right-aligned decimal digits in the
// header's number field.
template <std::size_t N>
std::array<std::uint8_t, N> headerRecord(std::size_t value) {
  std::array<std::uint8_t, N> bytes;
  bytes.fill(' ');
  std::string digits = std::to_string(value);
  std::copy(digits.begin(), digits.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderNumberField - 1 + kHeaderNumberWidth - digits.size()));
  return bytes;
}

template <typename Visit>
void forEachText(const std::vector<Person>& people, const std::vector<Family>& families, Visit visit) {
  auto visitPlace = [&](const Place& place) {
    for (const auto& level : place) visit(level);
  };
  for (const auto& person : people) {
    visit(person.surname);
    for (const auto& given : person.given) visit(given);
    visitPlace(person.birthPlace);
    visitPlace(person.christeningPlace);
    visitPlace(person.deathPlace);
    visitPlace(person.burialPlace);
  }
  for (const auto& family : families) visitPlace(family.marriagePlace);
}

// The name file's texts in the order of the name tree, and the link of
// each. Texts that fold to the same key stay separate records; among them
// the one whose stored bytes sort first is the one the search finds, and
// the others lie in its higher subtree.
class NameTable {
 public:
  // The texts as the people and families hold them are looked at first:
  // most are repeats (a surname, a town), which then cost one lookup and no
  // stored copy. The table lives while `people` and `families` do.
  NameTable(const std::vector<Person>& people, const std::vector<Family>& families) {
    forEachText(people, families, [this](const std::string& text) {
      if (text.empty() || !heldLinks_.emplace(text, 0).second) return;
      std::string stored = storedText(text);
      if (links_.emplace(stored, 0).second) entries_.push_back({searchKey(stored), stored});
    });
    std::sort(entries_.begin(), entries_.end());
    for (std::size_t i = 0; i < entries_.size(); ++i) links_[entries_[i].stored] = linkOfPosition(i);
    for (auto& [held, link] : heldLinks_) link = links_.at(storedText(held));
  }

  std::size_t size() const { return entries_.size(); }

  Link linkOf(const std::string& text) const {
    if (text.empty()) return 0;
    auto held = heldLinks_.find(text);
    return held != heldLinks_.end() ? held->second : links_.at(storedText(text));
  }

  // The whole name file: header, root, then the texts in link order.
  std::string fileBytes() const {
    std::string bytes((entries_.size() + 2) * kNameRecordLength, '\0');
    bytes.replace(0, kNameRecordLength, asText(headerRecord<kNameRecordLength>(entries_.size() + 2)));
    auto split = static_cast<std::size_t>(
        std::upper_bound(entries_.begin(), entries_.end(), std::string(kRootSplitKey),
                         [](const std::string& key, const Entry& entry) { return key < entry.key; }) -
        entries_.begin());
    putNode(bytes, kRootLink, storedText(kRootSplitKey), subtree(bytes, 0, split),
            subtree(bytes, split, entries_.size()));
    return bytes;
  }

 private:
  struct Entry {
    std::string key;
    std::string stored;
    auto operator<=>(const Entry&) const = default;
  };

  static Link linkOfPosition(std::size_t position) { return static_cast<Link>(position + kFirstTextLink); }

  // Writes the balanced tree of positions [low, high) and returns the link
  // of its top node (0 when empty). The top node is the middle one, moved
  // to the first of its run of equal keys so that equal keys always go to
  // the higher side.
  Link subtree(std::string& bytes, std::size_t low, std::size_t high) const {
    if (low >= high) return 0;
    std::size_t middle = low + (high - low) / 2;
    while (middle > low && entries_[middle - 1].key == entries_[middle].key) --middle;
    Link lower = subtree(bytes, low, middle);
    Link higher = subtree(bytes, middle + 1, high);
    Link link = linkOfPosition(middle);
    putNode(bytes, link, entries_[middle].stored, lower, higher);
    return link;
  }

  static void putNode(std::string& bytes, Link link, const std::string& stored, Link lower, Link higher) {
    NameRecord node;
    putFieldAt(node.bytes, name_field::kLower, lower);
    std::copy_n(stored.begin(), kNameTextLength, node.bytes.begin() + (name_field::kText - 1));
    putFieldAt(node.bytes, name_field::kHigher, higher);
    bytes.replace(static_cast<std::size_t>(recordOfLink(link) - 1) * kNameRecordLength, kNameRecordLength,
                  asText(node.bytes));
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, Link> links_;
  // The link of each text as held, before it is cut and padded.
  std::unordered_map<std::string_view, Link> heldLinks_;
};

PlaceLinks placeLinks(const Place& place, const NameTable& names) {
  PlaceLinks links{};
  for (std::size_t level = 0; level < place.size(); ++level) links[level] = names.linkOf(place[level]);
  return links;
}

void putEvent(std::span<std::uint8_t> bytes, const EventFields& at, const PafDate& date, const Place& place,
              const NameTable& names) {
  putDateAt(bytes, at.date, date);
  putPlaceAt(bytes, at.place, placeLinks(place, names));
}

IndividualRecord individualRecord(const Person& p, const NameTable& names) {
  namespace field = individual_field;
  IndividualRecord record;
  putFieldAt(record.bytes, field::kSurname, names.linkOf(p.surname));
  for (std::size_t g = 0; g < p.given.size(); ++g)
    putFieldAt(record.bytes, field::kGivenNames + 2 * g, names.linkOf(p.given[g]));
  record.bytes[field::kSex - 1] = static_cast<std::uint8_t>(p.sex);
  putEvent(record.bytes, field::kBirth, p.birth, p.birthPlace, names);
  putEvent(record.bytes, field::kChristening, p.christening, p.christeningPlace, names);
  putEvent(record.bytes, field::kDeath, p.death, p.deathPlace, names);
  putEvent(record.bytes, field::kBurial, p.burial, p.burialPlace, names);
  putFieldAt(record.bytes, field::kOwnFamily, p.ownFamily);
  putFieldAt(record.bytes, field::kParentsFamily, p.parentsFamily);
  return record;
}

FamilyRecord familyRecord(const Family& f, const NameTable& names) {
  FamilyRecord record;
  putFieldAt(record.bytes, family_field::kHusband, f.husband);
  putFieldAt(record.bytes, family_field::kWife, f.wife);
  putEvent(record.bytes, family_field::kMarriage, f.marriage, f.marriagePlace, names);
  return record;
}

std::string individualFileBytes(const std::vector<Person>& people, const NameTable& names) {
  std::string bytes;
  bytes.reserve((people.size() + 1) * kIndividualRecordLength);
  bytes += asText(headerRecord<kIndividualRecordLength>(people.size()));
  for (const Person& person : people) bytes += asText(individualRecord(person, names).bytes);
  return bytes;
}

std::string familyFileBytes(const std::vector<Family>& families, const NameTable& names) {
  std::string bytes(kFamilyRecordLength, '\0');
  bytes.reserve((families.size() + 1) * kFamilyRecordLength);
  for (const Family& family : families) bytes += asText(familyRecord(family, names).bytes);
  return bytes;
}

// Puts a file of the bytes in place of what the path holds, whole or not
// at all; a link of that name is refused, never written through.
void writeFile(Disk& disk, const std::string& directory, std::string_view name, const std::string& bytes) {
  std::string path = directory + "/" + std::string(name);
  auto fail = [&path](int error) { throw std::system_error(error, std::generic_category(), "cannot write " + path); };
  FileStatus status;
  if (disk.lstat(path, status) == 0 && status.kind == FileStatus::Kind::SymbolicLink) fail(ELOOP);
  std::string suffix = "-" + std::string(name);
  AtomicFile file(disk, directory + "/", TemporaryName{".trevol-writer-", suffix}, 0644);
  if (file.createError() != 0) fail(file.createError());
  if (writeAll(disk, file.fd(), bytes.data(), bytes.size(), 0) != 0) fail(errno);
  Replaced replaced = file.commit(path);
  if (replaced.step == Replaced::Step::Write) fail(replaced.error);
  if (replaced.step == Replaced::Step::Rename)
    throw std::system_error(replaced.error, std::generic_category(), "cannot put " + path + " in place");
}

}  // namespace

PafDate encodePafDate(int year, int month, int day, DateQualifier qualifier, int dualOffset) {
  requireInRange(year, kLargestStoredYear, "year");
  requireInRange(month, kLargestStoredMonth, "month");
  requireInRange(day, kLargestStoredDay, "day");
  requireInRange(dualOffset, kLargestDualOffset, "dual offset");
  return packPafDate(PafDateFields{static_cast<unsigned>(year), static_cast<unsigned>(month),
                                   static_cast<unsigned>(day), qualifier, static_cast<unsigned>(dualOffset)});
}

Rin PafDatabase::addPerson(const Person& person) {
  if (people_.size() >= kMaxPeople) throw std::invalid_argument("more than " + std::to_string(kMaxPeople) + " people");
  people_.push_back(person);
  return static_cast<Rin>(people_.size());
}

Link PafDatabase::addFamily(const Family& family) {
  if (families_.size() >= kMaxFamilies)
    throw std::invalid_argument("more than " + std::to_string(kMaxFamilies) + " families");
  families_.push_back(family);
  return static_cast<Link>(families_.size());
}

Link PafDatabase::marry(Rin husband, Rin wife, PafDate date, const Place& place) {
  Link link = addFamily(Family{husband, wife, date, place});
  for (Rin spouse : {husband, wife}) {
    if (spouse != 0 && person(spouse).ownFamily == 0) person(spouse).ownFamily = link;
  }
  return link;
}

void PafDatabase::setParents(Rin child, Link family) { person(child).parentsFamily = family; }

std::size_t PafDatabase::nameTextCount() const { return NameTable(people_, families_).size(); }

void PafDatabase::write(const std::string& directory, Disk& disk) const {
  PafFileContents bytes = contents();
  writeFile(disk, directory, kIndividualFileName, bytes.individualFile);
  writeFile(disk, directory, kFamilyFileName, bytes.familyFile);
  writeFile(disk, directory, kNameFileName, bytes.nameFile);
}

PafFileContents PafDatabase::contents() const {
  NameTable names(people_, families_);
  if (names.size() > kMaxNameTexts)
    throw std::invalid_argument("more than " + std::to_string(kMaxNameTexts) + " name texts");
  return PafFileContents{individualFileBytes(people_, names), familyFileBytes(families_, names), names.fileBytes()};
}

}  // namespace trevol::writer
