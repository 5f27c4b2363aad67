/*
 * Builds the three database files in memory and puts them on the disk. People and families are
 * kept as numbered records whose names and places are text numbers, handed out by numberOf, with 0
 * for an empty text. When contents runs, a NameTable turns those numbers into links of a sorted
 * name tree, and the record builders write the links into fixed-length records. The tree must be
 * complete before a person or family is encoded, since a link depends on where its text falls in
 * the sorted order. write then replaces the files one after another.
 */
#include "writer/paf_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/paf_file_names.h"
#include "paf/names.h"
#include "platform/file_replacement.h"

namespace trevol::writer {
namespace {

constexpr Link kRootLink = 1;
// Link 0 means no text or no subtree and link 1 is the root, so the first text in sorted order
// gets 2.
constexpr Link kFirstTextLink = 2;
// Names that sort at or below this key hang under the root's lower link.
constexpr std::string_view kRootSplitKey = "NAME";

void requireInRange(int value, unsigned high, const char* field) {
  // A negative value is refused before the cast, so the comparison is made on the number the
  // caller gave.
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
  // The last digit lands on the field's last byte: a one-digit value is copied to offset
  // kHeaderNumberField - 1 + kHeaderNumberWidth - 1, and a longer one begins that much earlier.
  // The value must have at most kHeaderNumberWidth digits, or the copy would begin before the
  // field.
  std::copy(digits.begin(), digits.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(kHeaderNumberField - 1 + kHeaderNumberWidth - digits.size()));
  return bytes;
}

using TextNumber = PafDatabase::TextNumber;
using PlaceTexts = PafDatabase::PlaceTexts;

// The name file's texts in the order of the name tree, and the link of
// each text of the database. Held texts that cut and pad alike are one
// record. Texts that fold to the same key stay separate records; among
// them the one whose stored bytes sort first is the one the search finds,
// and the others lie in its higher subtree.
class NameTable {
 public:
  // Links can be given out only after sorting, so this takes three passes: gather the distinct
  // stored texts with a placeholder link of 0, sort them and number them by position, then look up
  // the link for each text number. Slot 0 of linkOfText_ keeps its initial 0, which makes an empty
  // name or place come out as link 0.
  explicit NameTable(const std::deque<std::string>& texts) : linkOfText_(texts.size() + 1, 0) {
    std::unordered_map<std::string, Link> links;
    for (const std::string& text : texts) {
      std::string stored = storedText(text);
      // emplace reports true only the first time a stored form is met, so two texts that differ
      // only past the cut, or in trailing blanks, add one entry and later share its link.
      if (links.emplace(stored, 0).second) entries_.push_back({searchKey(stored), stored});
    }
    std::sort(entries_.begin(), entries_.end());
    for (std::size_t i = 0; i < entries_.size(); ++i) links[entries_[i].stored] = linkOfPosition(i);
    for (std::size_t number = 1; number <= texts.size(); ++number)
      linkOfText_[number] = links.at(storedText(texts[number - 1]));
  }

  std::size_t size() const { return entries_.size(); }

  Link linkOf(TextNumber number) const { return linkOfText_[number]; }

  // The whole name file: header, root, then the texts in link order.
  std::string fileBytes() const {
    // Two records beyond the texts are for the header and the root; three texts give five records,
    // and the header says 5. The buffer has its full size from the start because putNode writes
    // nodes at their own places, not in file order.
    std::string bytes((entries_.size() + 2) * kNameRecordLength, '\0');
    bytes.replace(0, kNameRecordLength, asText(headerRecord<kNameRecordLength>(entries_.size() + 2)));
    // upper_bound finds the first key greater than the split key, so a text whose key equals it
    // falls in the lower half, [0, split).
    auto split = static_cast<std::size_t>(
        std::upper_bound(entries_.begin(), entries_.end(), std::string(kRootSplitKey),
                         [](const std::string& key, const Entry& entry) { return key < entry.key; }) -
        entries_.begin());
    // The two subtree calls may run in either order: they cover separate positions and so write
    // separate records. An empty half gives link 0.
    putNode(bytes, kRootLink, storedText(kRootSplitKey), subtree(bytes, 0, split),
            subtree(bytes, split, entries_.size()));
    return bytes;
  }

 private:
  // The defaulted comparison goes by member order, key first and stored bytes second. Swapping the
  // members would break the sort that the tree and the split search rely on.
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
    // For positions [0, 5) the middle is 2. If entries 1 and 2 have the same key, the top moves to
    // 1, leaving [0, 1) on the lower side and [2, 5) on the higher. A range holding one key
    // throughout has its first entry on top, so such a run becomes a chain of higher links.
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
    // Field positions count from 1, hence the subtraction when indexing the bytes directly. The
    // copy takes exactly kNameTextLength characters, so the text must already have been through
    // storedText.
    std::copy_n(stored.begin(), kNameTextLength, node.bytes.begin() + (name_field::kText - 1));
    putFieldAt(node.bytes, name_field::kHigher, higher);
    bytes.replace(static_cast<std::size_t>(recordOfLink(link) - 1) * kNameRecordLength, kNameRecordLength,
                  asText(node.bytes));
  }

  // Sorted by key and then stored bytes, with no stored text twice. An entry's index fixes its
  // link, so the order must not change after the constructor.
  std::vector<Entry> entries_;
  // The link of each text number (0 for none).
  std::vector<Link> linkOfText_;
};

// Levels left empty have text number 0 and so get link 0.
PlaceLinks placeLinks(const PlaceTexts& place, const NameTable& names) {
  PlaceLinks links{};
  for (std::size_t level = 0; level < place.size(); ++level) links[level] = names.linkOf(place[level]);
  return links;
}

void putEvent(std::span<std::uint8_t> bytes, const EventFields& at, const PafDate& date, const PlaceTexts& place,
              const NameTable& names) {
  putDateAt(bytes, at.date, date);
  putPlaceAt(bytes, at.place, placeLinks(place, names));
}

IndividualRecord individualRecord(const PafDatabase::StoredPerson& p, const NameTable& names) {
  namespace field = individual_field;
  IndividualRecord record;
  putFieldAt(record.bytes, field::kSurname, names.linkOf(p.surname));
  // Given names are consecutive two-byte links: the third one, g = 2, starts four bytes after
  // kGivenNames.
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

FamilyRecord familyRecord(const PafDatabase::StoredFamily& f, const NameTable& names) {
  FamilyRecord record;
  putFieldAt(record.bytes, family_field::kHusband, f.husband);
  putFieldAt(record.bytes, family_field::kWife, f.wife);
  putEvent(record.bytes, family_field::kMarriage, f.marriage, f.marriagePlace, names);
  return record;
}

std::string individualFileBytes(const std::vector<PafDatabase::StoredPerson>& people, const NameTable& names) {
  std::string bytes;
  bytes.reserve((people.size() + 1) * kIndividualRecordLength);
  // The header counts people only, not itself. As it takes up one record, the person with RIN 1
  // starts at offset kIndividualRecordLength, and RIN r at r times that length.
  bytes += asText(headerRecord<kIndividualRecordLength>(people.size()));
  for (const auto& person : people) bytes += asText(individualRecord(person, names).bytes);
  return bytes;
}

std::string familyFileBytes(const std::vector<PafDatabase::StoredFamily>& families, const NameTable& names) {
  // The first record is all zero bytes here, with no count in it, unlike the headers of the other
  // two files. It still has to be there, so that family link 1 is the second record.
  std::string bytes(kFamilyRecordLength, '\0');
  bytes.reserve((families.size() + 1) * kFamilyRecordLength);
  for (const auto& family : families) bytes += asText(familyRecord(family, names).bytes);
  return bytes;
}

// Puts a file of the bytes in place of what the path holds, whole or not
// at all; a link of that name is refused, never written through.
void writeFile(Disk& disk, const std::string& directory, std::string_view name, const std::string& bytes) {
  std::string path = directory + "/" + std::string(name);
  auto fail = [&path](int error) { throw std::system_error(error, std::generic_category(), "cannot write " + path); };
  FileStatus status;
  // A failed lstat, as for a file that does not exist yet, is no obstacle; only a symbolic link
  // found at the path ends the write here.
  if (disk.lstat(path, status) == 0 && status.kind == FileStatus::Kind::SymbolicLink) fail(ELOOP);
  std::string suffix = "-" + std::string(name);
  AtomicFile file(disk, directory + "/", TemporaryName{".trevol-writer-", suffix}, 0644);
  if (file.createError() != 0) fail(file.createError());
  // The bytes go to the temporary file, so a failure up to this point leaves what the path holds
  // as it was. errno is read at once, before another call can change it.
  if (writeAll(disk, file.fd(), bytes.data(), bytes.size(), 0) != 0) fail(errno);
  Replaced replaced = file.commit(path);
  // commit tells a failure to finish the bytes from a failure to rename, and the two are reported
  // in different words.
  if (replaced.step == Replaced::Step::Write) fail(replaced.error);
  if (replaced.step == Replaced::Step::Rename)
    throw std::system_error(replaced.error, std::generic_category(), "cannot put " + path + " in place");
}

}  // namespace

// The checks come before the casts to unsigned, and the first part out of range, in the order
// year, month, day, dual offset, is the one named in the exception.
PafDate encodePafDate(int year, int month, int day, DateQualifier qualifier, int dualOffset) {
  requireInRange(year, kLargestStoredYear, "year");
  requireInRange(month, kLargestStoredMonth, "month");
  requireInRange(day, kLargestStoredDay, "day");
  requireInRange(dualOffset, kLargestDualOffset, "dual offset");
  return packPafDate(PafDateFields{static_cast<unsigned>(year), static_cast<unsigned>(month),
                                   static_cast<unsigned>(day), qualifier, static_cast<unsigned>(dualOffset)});
}

PafDatabase::PafDatabase(const PafDatabase& other)
    : people_(other.people_), families_(other.families_), texts_(other.texts_) {
  // The map is rebuilt from this object's own texts_, so that no key depends on the other
  // database's strings. Numbering by position gives the same numbers again, which the copied
  // people and families still hold.
  for (std::size_t i = 0; i < texts_.size(); ++i) textNumbers_.emplace(texts_[i], static_cast<TextNumber>(i + 1));
}

PafDatabase& PafDatabase::operator=(const PafDatabase& other) {
  // The copy is made in full before it is moved in, so an exception while copying leaves this
  // database unchanged.
  if (this != &other) *this = PafDatabase(other);
  return *this;
}

// Equal texts share a number, compared exactly: case is not folded and nothing is cut here, so the
// full text is kept. A new text's number is the count after it is added, so the first gets 1 and
// textOf finds it at index 0.
TextNumber PafDatabase::numberOf(const std::string& text) {
  if (text.empty()) return 0;
  auto found = textNumbers_.find(text);
  if (found != textNumbers_.end()) return found->second;
  texts_.push_back(text);
  auto number = static_cast<TextNumber>(texts_.size());
  textNumbers_.emplace(texts_.back(), number);
  return number;
}

PlaceTexts PafDatabase::numbersOf(const Place& place) {
  PlaceTexts numbers{};
  for (std::size_t level = 0; level < place.size(); ++level) numbers[level] = numberOf(place[level]);
  return numbers;
}

const std::string& PafDatabase::textOf(TextNumber number) const {
  // Static because the function returns a reference, which must outlive the call for number 0 too.
  static const std::string kNoText;
  return number == 0 ? kNoText : texts_[number - 1];
}

Place PafDatabase::placeOf(const PlaceTexts& numbers) const {
  Place place;
  for (std::size_t level = 0; level < numbers.size(); ++level) place[level] = textOf(numbers[level]);
  return place;
}

Rin PafDatabase::addPerson(const Person& person) {
  // Checked before any text is numbered, so a refused person leaves no unused texts behind.
  if (people_.size() >= kMaxPeople) throw std::invalid_argument("more than " + std::to_string(kMaxPeople) + " people");
  StoredPerson stored;
  stored.surname = numberOf(person.surname);
  for (std::size_t g = 0; g < person.given.size(); ++g) stored.given[g] = numberOf(person.given[g]);
  stored.sex = person.sex;
  stored.birth = person.birth;
  stored.birthPlace = numbersOf(person.birthPlace);
  stored.christening = person.christening;
  stored.christeningPlace = numbersOf(person.christeningPlace);
  stored.death = person.death;
  stored.deathPlace = numbersOf(person.deathPlace);
  stored.burial = person.burial;
  stored.burialPlace = numbersOf(person.burialPlace);
  stored.ownFamily = person.ownFamily;
  stored.parentsFamily = person.parentsFamily;
  people_.push_back(stored);
  // RINs count from 1 in the order of adding, matching the person's record in the individual file.
  return static_cast<Rin>(people_.size());
}

Link PafDatabase::addFamily(const Family& family) {
  if (families_.size() >= kMaxFamilies)
    throw std::invalid_argument("more than " + std::to_string(kMaxFamilies) + " families");
  families_.push_back(StoredFamily{family.husband, family.wife, family.marriage, numbersOf(family.marriagePlace)});
  return static_cast<Link>(families_.size());
}

// The family is added first because its link is what the spouses are given. A spouse of 0 is
// skipped, and one who already has an own family keeps it: someone married in family 1 and then in
// family 3 still points to 1.
Link PafDatabase::marry(Rin husband, Rin wife, PafDate date, const Place& place) {
  Link link = addFamily(Family{husband, wife, date, place});
  for (Rin spouse : {husband, wife}) {
    if (spouse != 0 && ownFamily(spouse) == 0) setOwnFamily(spouse, link);
  }
  return link;
}

// RIN 0 wraps to a huge index in the unsigned subtraction, so at() throws std::out_of_range for it
// as for a RIN past the end. The family link is stored unchecked.
void PafDatabase::setParents(Rin child, Link family) { people_.at(child - 1u).parentsFamily = family; }

void PafDatabase::setOwnFamily(Rin rin, Link family) { people_.at(rin - 1u).ownFamily = family; }

// Changes only the family's side; the spouses' own family links are set separately through
// setOwnFamily.
void PafDatabase::setSpouses(Link family, Rin husband, Rin wife) {
  StoredFamily& stored = families_.at(family - 1u);
  stored.husband = husband;
  stored.wife = wife;
}

// Undoes addPerson by turning text numbers back into texts. They come back as they were given,
// since cutting and padding happen only when the name file is built.
Person PafDatabase::person(Rin rin) const {
  const StoredPerson& stored = people_.at(rin - 1u);
  Person person;
  person.surname = textOf(stored.surname);
  for (std::size_t g = 0; g < stored.given.size(); ++g) person.given[g] = textOf(stored.given[g]);
  person.sex = stored.sex;
  person.birth = stored.birth;
  person.birthPlace = placeOf(stored.birthPlace);
  person.christening = stored.christening;
  person.christeningPlace = placeOf(stored.christeningPlace);
  person.death = stored.death;
  person.deathPlace = placeOf(stored.deathPlace);
  person.burial = stored.burial;
  person.burialPlace = placeOf(stored.burialPlace);
  person.ownFamily = stored.ownFamily;
  person.parentsFamily = stored.parentsFamily;
  return person;
}

Family PafDatabase::family(Link link) const {
  const StoredFamily& stored = families_.at(link - 1u);
  return Family{stored.husband, stored.wife, stored.marriage, placeOf(stored.marriagePlace)};
}

// Counts texts after cutting and padding, which gives the same number as the NameTable size that
// contents checks against the limit.
std::size_t PafDatabase::nameTextCount() const {
  std::unordered_set<std::string> stored;
  for (const std::string& text : texts_) stored.insert(storedText(text));
  return stored.size();
}

void PafDatabase::write(const std::string& directory, Disk& disk) const {
  // Encoding everything first means that too many name texts throw before a file is touched. The
  // replacements below are separate, so if the second throws, the first file is already the new
  // one.
  PafFileContents bytes = contents();
  writeFile(disk, directory, kIndividualFileName, bytes.individualFile);
  writeFile(disk, directory, kFamilyFileName, bytes.familyFile);
  writeFile(disk, directory, kNameFileName, bytes.nameFile);
}

PafFileContents PafDatabase::contents() const {
  NameTable names(texts_);
  // linkOfPosition narrows positions to Link without a check, so the count is tested here, before
  // a link is written into any record.
  if (names.size() > kMaxNameTexts)
    throw std::invalid_argument("more than " + std::to_string(kMaxNameTexts) + " name texts");
  return PafFileContents{individualFileBytes(people_, names), familyFileBytes(families_, names), names.fileBytes()};
}

}  // namespace trevol::writer
