/*
 * Checks the reader from the bottom up: bytes to lines, one line to its parts, then lines to
 * nested records. The inputs are strings held in memory, so marks, zero bytes and odd line ends
 * stand in the tests exactly as the reader meets them. The line tests work on independent inputs,
 * while the record test reads one small file in sequence, and there the order of calls matters
 * because taking the skipped lines also empties the list.
 */
#include "tools/import/gedcom_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace trevol::gedcom {
namespace {

// Drains the source before asking for the byte order, so the answer does not depend on when the
// source looks at the first bytes. An empty file gives an empty vector.
std::vector<std::string> linesOf(const std::string& bytes, ByteOrder* order = nullptr) {
  std::istringstream in(bytes);
  LineSource source(in);
  std::vector<std::string> lines;
  while (auto line = source.next()) lines.push_back(*line);
  if (order) *order = source.byteOrder();
  return lines;
}

using Lines = std::vector<std::string>;

TEST(GedcomLines, SplitAtEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // The UTF-16 inputs carry their length (18, 14 and 10 bytes) because a string made from a plain
  // literal would end at the first zero byte. Literals are broken after a hex escape where the
  // next character is itself a hex digit, or it would be read as part of the escape. In the
  // surrogate case D83D and DE00 combine to U+1F600, which is F0 9F 98 80 in UTF-8.
  const Case cases[] = {
      {"LF", "0 HEAD\n1 CHAR ASCII\n", {"0 HEAD", "1 CHAR ASCII"}},
      {"CR LF", "0 HEAD\r\n1 CHAR ASCII\r\n", {"0 HEAD", "1 CHAR ASCII"}},
      {"CR", "0 HEAD\r1 CHAR ASCII\r", {"0 HEAD", "1 CHAR ASCII"}},
      {"mixed, blank lines, no end", "0 HEAD\r\n\r\n1 A\n\n\r1 B", {"0 HEAD", "1 A", "1 B"}},
      {"LF CR", "0 A\n\r0 B\n\r", {"0 A", "0 B"}},
      {"UTF-8 mark dropped",
       "\xEF\xBB\xBF"
       "0 HEAD\n",
       {"0 HEAD"}},
      {"no mark, high byte first",
       "\xEF"
       "x\n",
       {"\xEF"
        "x"}},
      {"UTF-16 little-endian with mark",
       std::string("\xFF\xFE"
                   "0\0 \0H\0\r\0\n\0"
                   "1\0 \0\xFC\0",
                   18),
       {"0 H", "1 \xC3\xBC"}},
      {"UTF-16 big-endian without mark",
       std::string("\0"
                   "0\0 \0H\0\n\0"
                   "1\0 \x20\xAC",
                   14),
       {"0 H", "1 \xE2\x82\xAC"}},
      {"UTF-16 surrogate pair",
       std::string("\xFF\xFE"
                   "0\0 \0\x3D\xD8\x00\xDE",
                   10),
       {"0 \xF0\x9F\x98\x80"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.name;
}

TEST(GedcomLines, ReportTheByteOrder) {
  // Set by each call below. Each expected value differs from the one before it, so a value left
  // over from an earlier call would fail.
  ByteOrder order;
  linesOf(
      "\xEF\xBB\xBF"
      "0 HEAD\n",
      &order);
  EXPECT_EQ(order, ByteOrder::Utf8Mark);
  linesOf(std::string("\xFE\xFF\0"
                      "0",
                      4),
          &order);
  EXPECT_EQ(order, ByteOrder::Utf16BigEndian);
  // Without a mark, the zero byte after the "0" is what tells little-endian UTF-16 from plain
  // bytes.
  linesOf(std::string("0\0", 2), &order);
  EXPECT_EQ(order, ByteOrder::Utf16LittleEndian);
  linesOf("0 HEAD\n", &order);
  EXPECT_EQ(order, ByteOrder::None);
}

TEST(GedcomLines, ParseLevelIdTagAndValue) {
  struct Case {
    std::string text;
    bool valid;
    int level;
    std::string xref, tag, value;
  };
  // Only one blank after the tag is the delimiter, so "2 CONC  two blanks " keeps its second blank
  // and the one at the end; joined values depend on that. An id counts as the xref only before the
  // tag: "@F2@" after FAMS is a value, and "0 @I1@" alone has no tag and is refused.
  const Case cases[] = {
      {"0 HEAD", true, 0, "", "HEAD", ""},
      {"0 @I1@ INDI", true, 0, "@I1@", "INDI", ""},
      {"1 NAME John /Smith/", true, 1, "", "NAME", "John /Smith/"},
      {"2 CONC  two blanks ", true, 2, "", "CONC", " two blanks "},
      {"  1   sex M", true, 1, "", "SEX", "M"},
      {"1 FAMS @F2@", true, 1, "", "FAMS", "@F2@"},
      {"12 DATE 1 JAN 1900", true, 12, "", "DATE", "1 JAN 1900"},
      {"1\tNAME\tx", true, 1, "", "NAME", "x"},
      {"1 TAG ", true, 1, "", "TAG", ""},
      {"HEAD", false, 0, "", "", ""},
      {"1", false, 0, "", "", ""},
      {"1 ", false, 0, "", "", ""},
      {"x1 NAME", false, 0, "", "", ""},
      {"1000 NAME", false, 0, "", "", ""},
      {"0 @I1@", false, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    auto line = parseLine(c.text);
    ASSERT_EQ(line.has_value(), c.valid) << c.text;
    // A line that was rightly refused has no parts to compare.
    if (!line) continue;
    EXPECT_EQ(line->level, c.level) << c.text;
    EXPECT_EQ(line->xref, c.xref) << c.text;
    EXPECT_EQ(line->tag, c.tag) << c.text;
    EXPECT_EQ(line->value, c.value) << c.text;
  }
}

TEST(GedcomRecords, NestLinesAndJoinContinuations) {
  std::istringstream in(
      "1 STRAY line before any record\n"
      "0 HEAD\n"
      "1 CHAR ANSEL\n"
      "0 @I1@ INDI\n"
      "1 NAME John /Smi\n"
      "2 CONC th/\n"
      "1 BIRT\n"
      "2 DATE 1 JAN 1900\n"
      "2 PLAC Leeds\n"
      "3 CONT Yorkshire\n"
      "1 NOTE first\n"
      "2 CONT second\n"
      "2 CONC  third\n"
      "4 DEEP jumped two levels\n"
      "not a line\n"
      "1 SEX M\n"
      "0 TRLR\n");
  RecordSource records(in);
  std::vector<std::size_t> skipped;
  auto head = records.next();
  // Collected here and again at the end, since each call hands over only the lines skipped since
  // the last one.
  for (std::size_t line : records.takeSkippedLines()) skipped.push_back(line);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->tag, "HEAD");
  ASSERT_NE(head->child("CHAR"), nullptr);
  EXPECT_EQ(head->child("CHAR")->value, "ANSEL");

  auto person = records.next();
  ASSERT_TRUE(person);
  EXPECT_EQ(person->xref, "@I1@");
  EXPECT_EQ(person->lineNumber, 4u);
  ASSERT_EQ(person->children.size(), 4u);
  EXPECT_EQ(person->children[0].value, "John /Smith/");
  const Node* birth = person->child("BIRT");
  ASSERT_NE(birth, nullptr);
  EXPECT_EQ(birth->child("DATE")->value, "1 JAN 1900");
  EXPECT_EQ(birth->child("DATE")->lineNumber, 8u);
  EXPECT_EQ(birth->child("PLAC")->value, "Leeds\nYorkshire");
  const Node* note = person->child("NOTE");
  // The second blank of "2 CONC  third" belongs to the value, which is why "second" and "third" do
  // not run together.
  EXPECT_EQ(note->value, "first\nsecond third");
  // The joined CONT and CONC lines leave no child behind. DEEP, at level 4, hangs under the
  // level-1 NOTE because no line of level 2 or 3 is open.
  ASSERT_EQ(note->children.size(), 1u);
  EXPECT_EQ(note->children[0].tag, "DEEP");
  EXPECT_EQ(person->child("SEX")->value, "M");

  auto trailer = records.next();
  ASSERT_TRUE(trailer);
  EXPECT_EQ(trailer->tag, "TRLR");
  EXPECT_FALSE(records.next());
  for (std::size_t line : records.takeSkippedLines()) skipped.push_back(line);
  EXPECT_EQ(skipped, (std::vector<std::size_t>{1, 15}));
}

}  // namespace
}  // namespace trevol::gedcom
