#include "writer/paf_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "core/numbers.h"
#include "paf/paf_files.h"
#include "platform/file_system.h"
#include "testing/memory_disk.h"
#include "testing/temp_dir.h"

namespace trevol::writer {
namespace {

using trevol::testing::TempDir;

// Gives the form in which a text comes back from a name record: filled with spaces to
// kNameTextLength. A longer text is cut by the same resize.
std::string padded(std::string text) {
  text.resize(kNameTextLength, ' ');
  return text;
}

// Reads a written database back through the program's own record readers.
struct ReadBack {
  explicit ReadBack(const TempDir& dir)
      : paf(files, {dir.file("indiv2.dat"), dir.file("marr2.dat"), dir.file("name2.dat")}) {}

  std::string text(Link link) const { return paf.name(link).text(); }

  // Must stay declared before paf: members are initialised in declaration order, and paf is
  // constructed from files.
  FileSystem files;
  PafFiles paf;
};

std::string hex(const PafDate& date) {
  // Four two-digit bytes and three spaces make 11 characters, plus the terminator.
  char out[12];
  std::snprintf(out, sizeof out, "%02X %02X %02X %02X", date[0], date[1], date[2], date[3]);
  return out;
}

TEST(EncodePafDate, PacksTheFieldsBigEndian) {
  struct Case {
    int year, month, day;
    DateQualifier qualifier;
    int offset;
    const char* bytes;
  };
  // The 32 bits are year (12), month (5), day (5), qualifier (2) and offset (8), from the top. For
  // 1750-12-5 Exact, year 0x6D6 is followed by 01100, 00101 and 10, which gives 6D 66 16 00. The
  // qualifiers come out as Before 0, About 1, Exact 2 and After 3. A zero month or day stands on
  // its own, so a day without a month is accepted, and the last case fills each field to its
  // maximum.
  const Case cases[] = {
      {1750, 12, 5, DateQualifier::Exact, 0, "6D 66 16 00"},    {1750, 0, 0, DateQualifier::About, 1, "6D 60 01 01"},
      {1874, 11, 8, DateQualifier::Before, 0, "75 25 A0 00"},   {1987, 1, 2, DateQualifier::Exact, 0, "7C 30 8A 00"},
      {1750, 6, 0, DateQualifier::Exact, 0, "6D 63 02 00"},     {1750, 0, 4, DateQualifier::Exact, 0, "6D 60 12 00"},
      {2011, 0, 0, DateQualifier::Exact, 0, "7D B0 02 00"},     {1750, 0, 0, DateQualifier::After, 0, "6D 60 03 00"},
      {4095, 31, 31, DateQualifier::After, 255, "FF FF FF FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(encodePafDate(c.year, c.month, c.day, c.qualifier, c.offset)), c.bytes)
        << c.year << "-" << c.month << "-" << c.day;
  }
  // With only a year given, month, day and offset default to 0 and the qualifier to Exact, whose
  // value 2 gives the third byte 02.
  EXPECT_EQ(hex(encodePafDate(1900)), "76 C0 02 00");
}

// The limits are those of the bit fields, not of the calendar: 4096 needs 13 bits, 32 needs six
// and 256 needs nine. Month 31 is accepted by the test above, so callers get no check for real
// months.
TEST(EncodePafDate, RejectsValuesOutsideTheirFields) {
  EXPECT_THROW(encodePafDate(4096), std::invalid_argument);
  EXPECT_THROW(encodePafDate(-1), std::invalid_argument);
  EXPECT_THROW(encodePafDate(1900, 32), std::invalid_argument);
  EXPECT_THROW(encodePafDate(1900, 1, 32), std::invalid_argument);
  EXPECT_THROW(encodePafDate(1900, 1, 1, DateQualifier::Exact, 256), std::invalid_argument);
}

TEST(PafWriter, WritesEveryFieldOfPeopleAndFamilies) {
  PafDatabase db;
  Person father;
  father.surname = "Ashworth";
  father.given = {"John", "Henry", "Paul"};
  father.birth = encodePafDate(1750, 12, 5);
  father.birthPlace = {"Lancaster", "Lancaster", "Pennsylvania", "USA"};
  father.christening = encodePafDate(1751, 1, 2, DateQualifier::About);
  father.christeningPlace = {"St James", "", "", ""};
  father.death = encodePafDate(1810, 0, 0, DateQualifier::Before, 1);
  father.deathPlace = {"", "York", "", ""};
  father.burial = encodePafDate(1810, 3, 0, DateQualifier::After);
  father.burialPlace = {"", "", "", "England"};
  Rin f = db.addPerson(father);
  Person mother;
  mother.surname = "Brook";
  mother.given = {"Mary", "", ""};
  mother.sex = 'F';
  Rin m = db.addPerson(mother);
  Person child;
  child.surname = "Ashworth";
  child.sex = '?';
  Rin c = db.addPerson(child);
  Link fam = db.marry(f, m, encodePafDate(1775, 6, 1), {"Lancaster", "", "", ""});
  db.setParents(c, fam);
  // The checks below use literal record numbers, so the test stops here if numbering does not
  // start at 1 and follow the order of adding.
  ASSERT_EQ(f, 1);
  ASSERT_EQ(c, 3);
  ASSERT_EQ(fam, 1);

  TempDir dir;
  db.write(dir.path());
  ReadBack back(dir);

  EXPECT_EQ(back.paf.highestRin(), 3);
  // One more than the number of people, because the header takes a record of its own.
  EXPECT_EQ(back.paf.individualRecordCount(), 4);
  IndividualRecord r1 = back.paf.individual(1);
  EXPECT_EQ(back.text(r1.surname()), padded("Ashworth"));
  EXPECT_EQ(back.text(r1.givenName(1)), padded("John"));
  EXPECT_EQ(back.text(r1.givenName(2)), padded("Henry"));
  EXPECT_EQ(back.text(r1.givenName(3)), padded("Paul"));
  EXPECT_EQ(r1.sex(), 'M');
  EXPECT_EQ(r1.birthDate(), father.birth);
  EXPECT_EQ(r1.christeningDate(), father.christening);
  EXPECT_EQ(r1.deathDate(), father.death);
  EXPECT_EQ(r1.burialDate(), father.burial);
  // Link 0 means no text and has to be caught here: looking it up would return the header's number
  // instead of an empty string.
  auto placeTexts = [&](const PlaceLinks& links) {
    std::vector<std::string> texts;
    for (Link l : links) texts.push_back(l == 0 ? "" : back.text(l));
    return texts;
  };
  using Texts = std::vector<std::string>;
  EXPECT_EQ(placeTexts(r1.birthPlace()),
            (Texts{padded("Lancaster"), padded("Lancaster"), padded("Pennsylvania"), padded("USA")}));
  EXPECT_EQ(r1.birthPlace()[0], r1.birthPlace()[1]) << "one text is stored once";
  EXPECT_EQ(placeTexts(r1.christeningPlace()), (Texts{padded("St James"), "", "", ""}));
  EXPECT_EQ(placeTexts(r1.deathPlace()), (Texts{"", padded("York"), "", ""}));
  EXPECT_EQ(placeTexts(r1.burialPlace()), (Texts{"", "", "", padded("England")}));
  EXPECT_EQ(r1.ownFamily(), 1);
  EXPECT_EQ(r1.parentsFamily(), 0);

  IndividualRecord r2 = back.paf.individual(2);
  EXPECT_EQ(r2.sex(), 'F');
  EXPECT_EQ(r2.givenName(2), 0);
  EXPECT_EQ(r2.givenName(3), 0);
  EXPECT_EQ(r2.birthDate(), (PafDate{}));
  EXPECT_EQ(r2.ownFamily(), 1);

  IndividualRecord r3 = back.paf.individual(3);
  // Father and child share a surname, so both records must carry the same link, not two copies of
  // the text.
  EXPECT_EQ(r3.surname(), r1.surname());
  EXPECT_EQ(r3.givenName(1), 0);
  EXPECT_EQ(r3.sex(), '?');
  EXPECT_EQ(r3.ownFamily(), 0);
  EXPECT_EQ(r3.parentsFamily(), 1);

  FamilyRecord family = back.paf.family(1);
  EXPECT_EQ(family.husband(), 1);
  EXPECT_EQ(family.wife(), 2);
  EXPECT_EQ(family.marriageDate(), encodePafDate(1775, 6, 1));
  // Families draw on the same pool of texts as people: the marriage place "Lancaster" reuses the
  // link of the father's birth place.
  EXPECT_EQ(family.marriagePlace()[0], r1.birthPlace()[0]);
  EXPECT_EQ(family.marriagePlace()[1], 0);
  // Files are whole records: the header and one record per entry.
  EXPECT_EQ(std::filesystem::file_size(dir.file("marr2.dat")), 2 * kFamilyRecordLength);
  EXPECT_EQ(std::filesystem::file_size(dir.file("indiv2.dat")), 4 * kIndividualRecordLength);
}

// The database holds each text once, as a number; a person and a family
// read back are as they were added, with the links set since, and a copy
// (whose texts are its own) goes on sharing texts after the original is gone.
TEST(PafWriter, GivesBackWhatWasAddedAndCopiesKeepTheirTexts) {
  std::optional<PafDatabase> original(std::in_place);
  Person added;
  added.surname = "Ashworth of Lancaster County";
  added.given = {"John", "", "Paul "};
  added.sex = 'F';
  added.death = encodePafDate(1810);
  added.burialPlace = {"", "York", "", "England"};
  original->addPerson(added);
  original->addPerson(Person{});
  Link family = original->addFamily({2, 0, encodePafDate(1775), {"York", "", "", ""}});
  original->setOwnFamily(1, family);
  original->setParents(2, family);
  original->setSpouses(family, 1, 2);

  PafDatabase copy = *original;
  PafDatabase assigned;
  assigned = *original;
  original.reset();
  for (PafDatabase* db : {&copy, &assigned}) {
    Person held = db->person(1);
    EXPECT_EQ(held.surname, added.surname) << "held whole, cut only in the file";
    EXPECT_EQ(held.given, added.given);
    EXPECT_EQ(held.sex, 'F');
    EXPECT_EQ(held.death, added.death);
    EXPECT_EQ(held.burialPlace, added.burialPlace);
    EXPECT_EQ(held.ownFamily, family);
    EXPECT_EQ(db->person(2).parentsFamily, family);
    EXPECT_EQ(db->person(2).surname, "");
    Family f = db->family(family);
    EXPECT_EQ(f.husband, 1);
    EXPECT_EQ(f.wife, 2);
    EXPECT_EQ(f.marriagePlace, (Place{"York", "", "", ""}));
    EXPECT_THROW(db->person(3), std::out_of_range);
    EXPECT_THROW(db->family(2), std::out_of_range);

    Person sharing;
    sharing.surname = "Ashworth of Lancaster County";
    sharing.given = {"Paul ", "York", "England"};
    db->addPerson(sharing);
    EXPECT_EQ(db->nameTextCount(), 5u) << "each stored text once";
    TempDir dir;
    db->write(dir.path());
    ReadBack back(dir);
    IndividualRecord first = back.paf.individual(1);
    IndividualRecord third = back.paf.individual(3);
    EXPECT_EQ(back.text(first.surname()), "Ashworth of Lanca");
    EXPECT_EQ(third.surname(), first.surname());
    EXPECT_EQ(third.givenName(1), first.givenName(3));
    EXPECT_EQ(third.givenName(2), first.burialPlace()[1]);
    EXPECT_EQ(third.givenName(3), first.burialPlace()[3]);
    EXPECT_EQ(back.paf.family(1).marriagePlace()[0], first.burialPlace()[1]);
  }
}

TEST(PafWriter, HeadersHoldTheirNumbersAsText) {
  PafDatabase db;
  for (int i = 0; i < 12; ++i) db.addPerson(Person{.surname = "Lee"});
  TempDir dir;
  db.write(dir.path());
  std::string indiv = dir.read("indiv2.dat");
  // The highest person number is right-aligned in ten characters after the first byte, so 12 is
  // preceded by eight spaces.
  EXPECT_EQ(indiv.substr(1, 10), "        12");
  std::string names = dir.read("name2.dat");
  ASSERT_EQ(names.size(), 3 * kNameRecordLength) << "header, root, one text";
  // A name link of 0 reads the header's text part, which must read as a
  // number above zero so that it gives empty text.
  EXPECT_GT(numberValue(names.substr(2, kNameTextLength)), 0);
  EXPECT_GT(numberValue(names.substr(1)), 0);
}

TEST(PafWriter, AnEmptyDatabaseStillHasHeadersAndRoot) {
  PafDatabase db;
  TempDir dir;
  db.write(dir.path());
  ReadBack back(dir);
  EXPECT_EQ(back.paf.highestRin(), 0);
  // The two records are the header and the root. The root exists even without texts, and both its
  // links are then 0.
  EXPECT_EQ(back.paf.nameRecordCount(), 2);
  NameRecord root = back.paf.nameAtRecord(2);
  EXPECT_EQ(root.lower(), 0);
  EXPECT_EQ(root.higher(), 0);
  EXPECT_GT(numberValue(back.text(0)), 0);
}

TEST(PafWriter, RinsAbove32767AreStoredUnsigned) {
  PafDatabase db;
  for (int i = 0; i < 40000; ++i) db.addPerson(Person{});
  Link fam = db.marry(40000, 39999);
  db.setParents(1, fam);
  TempDir dir;
  db.write(dir.path());
  std::string marr = dir.read("marr2.dat");
  // The husband's number is the first field of the first record after the header, low byte first:
  // 40000 is 0x9C40, stored as 40 9C. Read as a signed 16-bit number it would be -25536.
  EXPECT_EQ(static_cast<unsigned char>(marr[kFamilyRecordLength + 0]), 0x40);
  EXPECT_EQ(static_cast<unsigned char>(marr[kFamilyRecordLength + 1]), 0x9C);
  ReadBack back(dir);
  EXPECT_EQ(back.paf.highestRin(), 40000);
  EXPECT_EQ(back.paf.individualRecordCount(), 40001);
  EXPECT_EQ(back.paf.family(1).husband(), 40000);
  EXPECT_EQ(back.paf.family(1).wife(), 39999);
  EXPECT_EQ(back.paf.individual(40000).ownFamily(), 1);
  EXPECT_EQ(back.paf.individual(1).parentsFamily(), 1);
}

TEST(PafWriter, RefusesWhatSixteenBitNumbersCannotHold) {
  PafDatabase people;
  for (std::size_t i = 0; i < kMaxPeople; ++i) people.addPerson(Person{});
  EXPECT_THROW(people.addPerson(Person{}), std::invalid_argument);
  // The refused call must leave the database as it was, without a half-added person.
  EXPECT_EQ(people.personCount(), kMaxPeople);

  PafDatabase families;
  for (std::size_t i = 0; i < kMaxFamilies; ++i) families.addFamily(Family{});
  EXPECT_THROW(families.addFamily(Family{}), std::invalid_argument);

  PafDatabase names;
  // Each surname is distinct, so this makes one text more than fits. Unlike people and families,
  // surplus texts are accepted while adding and refused only by write. The loop relies on
  // kMaxNameTexts + 1 people being allowed.
  for (std::size_t i = 0; i <= kMaxNameTexts; ++i) names.addPerson(Person{.surname = "N" + std::to_string(i)});
  EXPECT_EQ(names.nameTextCount(), kMaxNameTexts + 1);
  TempDir dir;
  EXPECT_THROW(names.write(dir.path()), std::invalid_argument);
  EXPECT_FALSE(dir.exists("indiv2.dat")) << "nothing is written when the names do not fit";
  EXPECT_FALSE(dir.exists("name2.dat"));
}

// The name search's view of the tree, written here from the layout alone.
std::string key(std::string_view text) {
  std::size_t length = text.size();
  while (length > 1 &&
         (static_cast<unsigned char>(text[length - 1]) < 33 || static_cast<unsigned char>(text[length - 1]) > 127))
    --length;
  std::string folded(text.substr(0, length));
  for (char& ch : folded)
    if (static_cast<unsigned char>(ch) > 'Z') ch = static_cast<char>(static_cast<unsigned char>(ch) - 32);
  return folded;
}

// Orders by unsigned byte value, with a prefix before its extensions: "NAM", "NAME", "NAMEA".
// Plain char may be signed, which would put bytes above 127 first.
int compareBytes(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Expects a key that is already folded. The root's own text is not compared; the fixed word "NAME"
// decides the side, and "NAME" itself goes lower. Equal keys hang on the higher side of a node, so
// the first match on the way down is also the first in tree order. The step limit ends the walk if
// links form a loop.
std::optional<std::int64_t> findRecord(const PafFiles& paf, const std::string& searchKey) {
  NameRecord root = paf.nameAtRecord(2);
  Link link = compareBytes(searchKey, "NAME") > 0 ? root.higher() : root.lower();
  for (int steps = 0; link != 0 && steps < 100; ++steps) {
    NameRecord node = paf.name(link);
    int order = compareBytes(searchKey, key(node.text()));
    if (order == 0) return recordOfLink(link);
    link = order > 0 ? node.higher() : node.lower();
  }
  return std::nullopt;
}

// Checks order and balance of a subtree: every key in it within the bounds,
// lower side strictly below a node, higher side at or above it. Returns the
// height.
int checkSubtree(const PafFiles& paf, Link link, const std::optional<std::string>& below,
                 const std::optional<std::string>& above, std::set<Link>& seen) {
  if (link == 0) return 0;
  EXPECT_TRUE(seen.insert(link).second) << "link " << link << " reached twice";
  NameRecord node = paf.name(link);
  std::string k = key(node.text());
  // Both bounds admit equality: keys equal to a node may sit on its higher side, and "NAME" itself
  // belongs to the root's lower side. The strict rule for a lower child therefore needs its own
  // check further down.
  if (below) {
    EXPECT_LE(compareBytes(*below, k), 0) << k;
  }
  if (above) {
    EXPECT_LE(compareBytes(k, *above), 0) << k;
  }
  int lower = checkSubtree(paf, node.lower(), below, k, seen);
  int higher = checkSubtree(paf, node.higher(), k, above, seen);
  if (node.lower() != 0) {
    EXPECT_LT(compareBytes(key(paf.name(node.lower()).text()), k), 0) << k;
  }
  return 1 + std::max(lower, higher);
}

TEST(PafWriter, NameTreeIsOrderedAsTheSearchWalksIt) {
  // Positions matter: the text at index i belongs to person i + 1, and later checks name persons
  // 1, 9, 10 and 33. The texts cover prefixes, case variants, punctuation around the folding limit
  // and high bytes. The \x81 literal is split because b and c are hex digits and would become part
  // of the escape.
  const std::vector<std::string> texts = {
      "NAME",
      "NAM",
      "NAMEA",
      "NAMF",
      "Name",
      "name",
      "Nab",
      "NZ",
      "Smith",
      "SMITH",
      "smith",
      "SMITHSON",
      "Smithers",
      "O'Brien",
      "McDonald",
      "[x",
      "_",
      "{",
      "~",
      "a_b",
      "1850",
      "0",
      "-5",
      " ",
      "\x81"
      "bc",
      "Abc\xC8",
      "A",
      "a",
      "Zz",
      "zZ",
      "Pennsylvania",
      "Lancaster",
      "Wolfeschlegelstein-Hausen",
  };
  PafDatabase db;
  for (const auto& t : texts) db.addPerson(Person{.surname = t});
  TempDir dir;
  db.write(dir.path());
  ReadBack back(dir);

  std::set<std::string> stored;
  for (const auto& t : texts) stored.insert(padded(t.substr(0, std::min<std::size_t>(t.size(), 17))));
  EXPECT_EQ(back.paf.nameRecordCount(), static_cast<std::int64_t>(stored.size() + 2));

  for (Rin rin = 1; rin <= texts.size(); ++rin) {
    const std::string& text = texts[rin - 1];
    Link link = back.paf.individual(rin).surname();
    ASSERT_NE(link, 0) << text;
    EXPECT_EQ(back.text(link), padded(text.substr(0, std::min<std::size_t>(text.size(), 17))));
    // Keys are compared instead of links, because a search for "smith" may rightly end at the
    // record of "SMITH".
    auto found = findRecord(back.paf, key(back.text(link)));
    ASSERT_TRUE(found.has_value()) << text;
    EXPECT_EQ(key(back.paf.nameAtRecord(*found).text()), key(back.text(link))) << text;
  }
  // Of texts that fold alike, the search finds the one whose stored bytes
  // sort first; the others are separate records.
  Link upper = back.paf.individual(10).surname();  // "SMITH"
  Link mixed = back.paf.individual(9).surname();   // "Smith"
  EXPECT_NE(upper, mixed);
  EXPECT_EQ(findRecord(back.paf, "SMITH"), recordOfLink(upper));
  EXPECT_EQ(findRecord(back.paf, "NAME"), recordOfLink(back.paf.individual(1).surname()));
  EXPECT_EQ(back.text(back.paf.individual(33).surname()), "Wolfeschlegelstei");

  // Search keys are used as given, so "SMITH " with a space matches nothing. The 18 letters of
  // "WOLFESCHLEGELSTEIN" miss as well, because the stored text was cut to 17.
  for (const char* absent : {"SMITHS", "SMITH ", "NAMEB", "NA", "", "ZZZ", "WOLFESCHLEGELSTEIN", "B"})
    EXPECT_FALSE(findRecord(back.paf, absent).has_value()) << absent;

  // The root splits at "NAME": at or below it on the lower side.
  NameRecord root = back.paf.nameAtRecord(2);
  std::set<Link> seen;
  checkSubtree(back.paf, root.lower(), std::nullopt, std::string("NAME"), seen);
  // Adding a zero byte gives the smallest string that sorts after "NAME", so the inclusive lower
  // bound keeps "NAME" itself off this side.
  checkSubtree(back.paf, root.higher(), std::string("NAME") + '\0', std::nullopt, seen);
  EXPECT_EQ(seen.size(), stored.size()) << "every text hangs in the tree once";
}

TEST(PafWriter, LargeNameTreeIsBalanced) {
  PafDatabase db;
  std::set<std::string> keys;
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    // Writes n in base 26, lowest digit first, to a length of 1 to 9. For i = 1, n is 7919 and the
    // text is "PS". Short texts repeat, which is why the tree is measured against nameTextCount
    // and not against 3000.
    for (int n = i * 7919 % 100003; text.size() < 1 + static_cast<std::size_t>(i % 9); n /= 26)
      text += static_cast<char>((i % 3 == 0 ? 'a' : 'A') + n % 26);
    db.addPerson(Person{.surname = text});
    keys.insert(key(padded(text)));
  }
  TempDir dir;
  db.write(dir.path());
  ReadBack back(dir);
  NameRecord root = back.paf.nameAtRecord(2);
  std::set<Link> seen;
  int low = checkSubtree(back.paf, root.lower(), std::nullopt, std::string("NAME"), seen);
  int high = checkSubtree(back.paf, root.higher(), std::string("NAME") + '\0', std::nullopt, seen);
  EXPECT_EQ(seen.size(), db.nameTextCount());
  // The logarithm, rounded up, is the least height that can hold this many nodes in one tree; one
  // further level is allowed. Each side of the root must stay within it.
  int limit = static_cast<int>(std::ceil(std::log2(static_cast<double>(seen.size()) + 1))) + 1;
  EXPECT_LE(std::max(low, high), limit);
  for (const auto& k : keys) EXPECT_TRUE(findRecord(back.paf, k).has_value()) << k;
}

TEST(PafWriter, WritesTheFilesOnTheDiskItIsGivenAndNeverThroughALink) {
  PafDatabase db;
  db.addPerson(Person{.surname = "Ashworth"});
  PafFileContents bytes = db.contents();
  testing::MemoryDisk disk;
  disk.makeDirectory("/paf");
  disk.writeFile("/paf/indiv2.dat", "an older database");
  db.write("/paf", disk);
  EXPECT_EQ(disk.readFile("/paf/indiv2.dat"), bytes.individualFile);
  EXPECT_EQ(disk.readFile("/paf/marr2.dat"), bytes.familyFile);
  EXPECT_EQ(disk.readFile("/paf/name2.dat"), bytes.nameFile);

  disk.writeFile("/elsewhere", "someone else's file");
  disk.makeLink("/paf/marr2.dat", "/elsewhere");
  EXPECT_THROW(db.write("/paf", disk), std::system_error);
  EXPECT_EQ(disk.readFile("/elsewhere"), "someone else's file");
  // Added only now, so that the exception above can come from the link alone. The fresh directory
  // in turn keeps the link out of this case.
  disk.addFault({testing::DiskOperation::Write, "name2.dat", ENOSPC});
  disk.makeDirectory("/full");
  try {
    db.write("/full", disk);
    ADD_FAILURE() << "the failing write went unnoticed";
  } catch (const std::system_error& failed) {
    // The message must name the full path of the file that failed and the system's reason.
    EXPECT_EQ(std::string(failed.what()), "cannot write /full/name2.dat: No space left on device");
  }
}

}  // namespace
}  // namespace trevol::writer
