/*
 * Checks the string functions on names through tables of input and expected text, and readNameText
 * through real name files in a temporary directory. The fixture writes a header record followed by
 * one record for each table entry, so an entry's position in the table decides its link. Tests
 * that need higher links write single records into that same file, which must already exist. The
 * file is opened afresh for each read, so records written between two reads are seen.
 */
#include "paf/names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <vector>

#include "core/step_numbers.h"
#include "testing/temp_dir.h"

namespace trevol {
namespace {

using testing::TempDir;

// One 21-byte name record: tree links 0, the 17 stored characters.
std::string nameRecord(std::string_view text) {
  std::string record(kNameRecordLength, '\0');
  // The text goes in behind the two link bytes; 17 characters end at byte 19, and the last two
  // bytes stay zero. A text shorter than 17 would leave zero bytes behind it, so callers pad
  // first.
  record.replace(2, text.size(), text);
  return record;
}

// Gives exactly 17 characters: a shorter text is filled up, a longer one is cut by the resize.
std::string padded(std::string_view text, char filler = ' ') {
  std::string result(text);
  result.resize(kNameTextLength, filler);
  return result;
}

// Writes record `record` of a name file at its offset, leaving a hole of
// zero bytes before it when the file is shorter.
void writeNameRecordAt(const std::string& path, std::int64_t record, std::string_view text) {
  // Opening for both in and out keeps the records already there and does not create a file, so a
  // missing one fails the check at the end.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // Records count from 1: record 1 starts at byte 0, record 101 at byte 2100.
  file.seekp((record - 1) * static_cast<std::int64_t>(kNameRecordLength));
  std::string bytes = nameRecord(text);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << path;
}

TEST(TrimNameText, RemovesTrailingFillerButNeverTheFirstCharacter) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  // The borders of the filler range are 33 and 127, both kept: "!" is 33, and code 127 stays
  // although 200 goes. Seventeen blanks shrink to one, because trimming stops at a single
  // character.
  const std::vector<Case> cases = {
      {padded("SMITH"), "SMITH"},
      {padded(std::string("SMITH\0", 6)), "SMITH"},
      {"SMIT" + std::string(1, char(200)), "SMIT"},
      {padded("SMITH", '\x01'), "SMITH"},
      {"SMITH" + std::string(1, char(127)), "SMITH" + std::string(1, char(127))},
      {"SMITH!", "SMITH!"},
      {std::string(17, ' '), " "},
      {std::string(1, '\0'), std::string(1, '\0')},
      {std::string(1, char(200)), std::string(1, char(200))},
      {"A B  ", "A B"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trimNameText(c.text), c.trimmed) << '"' << c.text << '"';
}

TEST(FoldNameCase, MovesEveryCharacterAboveZDownBy32) {
  struct Case {
    std::string text;
    std::string folded;
  };
  // The fold is plain subtraction, not a letter table: "_" (95) becomes "?" (63), and code 129
  // becomes 97, an "a". "Z" is the last character left alone.
  const std::vector<Case> cases = {
      {"McDonald", "MCDONALD"},
      {"O'Brien", "O'BRIEN"},
      {"a_b", "A?B"},
      {"[{~", ";[^"},
      {std::string(1, char(127)), "_"},
      {std::string(1, char(128)), std::string(1, char(96))},
      {std::string(1, char(129)), "a"},
      {std::string(1, char(255)), std::string(1, char(223))},
      {"AZ 09,-.@Z", "AZ 09,-.@Z"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(foldNameCase(c.text), c.folded) << '"' << c.text << '"';
}

// Code page 437 bytes of the letters the tests name.
constexpr char kSmallUUmlaut = '\x81', kCapitalUUmlaut = '\x9A';
constexpr char kSmallEAcute = '\x82', kCapitalEAcute = '\x90';
constexpr char kSmallAUmlaut = '\x84', kCapitalAUmlaut = '\x8E';
constexpr char kSmallARing = '\x86', kCapitalARing = '\x8F';
constexpr char kSmallCCedilla = '\x87', kCapitalCCedilla = '\x80';
constexpr char kSmallAe = '\x91', kCapitalAe = '\x92';
constexpr char kSmallOUmlaut = '\x94', kCapitalOUmlaut = '\x99';
constexpr char kSmallNTilde = '\xA4', kCapitalNTilde = '\xA5';
constexpr char kSmallAAcute = '\xA0', kSmallIAcute = '\xA1', kSmallYDiaeresis = '\x98', kSharpS = '\xE1';

// Building from single characters lets the named code page bytes stand between ordinary letters.
// In a string literal, a hex escape would swallow any following letter that is also a hex digit.
std::string text(std::initializer_list<char> bytes) { return std::string(bytes); }

TEST(DisplayNameCase, CapitalsForLettersThatHaveThemAndEverythingElseAsItIs) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"McDonald", "MCDONALD"},
      {"O'Brien", "O'BRIEN"},
      {"van Dyke", "VAN DYKE"},
      {"________", "________"},
      {"a_b[{~}|`", "A_B[{~}|`"},
      {text({'M', kSmallUUmlaut, 'l', 'l', 'e', 'r'}), text({'M', kCapitalUUmlaut, 'L', 'L', 'E', 'R'})},
      {text({kCapitalAUmlaut, 'n', 'g', 's', 't', 'r', kSmallOUmlaut, 'm'}),
       text({kCapitalAUmlaut, 'N', 'G', 'S', 'T', 'R', kCapitalOUmlaut, 'M'})},
      {text({'J', 'i', 'm', kSmallEAcute, 'n', 'e', 'z'}), text({'J', 'I', 'M', kCapitalEAcute, 'N', 'E', 'Z'})},
      // Small letters without a capital in the code page stay small.
      {text({'M', 'a', 'r', kSmallIAcute, 'n'}), text({'M', 'A', 'R', kSmallIAcute, 'N'})},
      {text({kSmallAAcute, kSmallYDiaeresis, kSharpS}), text({kSmallAAcute, kSmallYDiaeresis, kSharpS})},
      {text({kSmallARing, kSmallCCedilla, kSmallAe, kSmallNTilde}),
       text({kCapitalARing, kCapitalCCedilla, kCapitalAe, kCapitalNTilde})},
      // Capitals, digits, punctuation, control codes and code 127 stay.
      {text({kCapitalUUmlaut, kCapitalEAcute, kCapitalNTilde}),
       text({kCapitalUUmlaut, kCapitalEAcute, kCapitalNTilde})},
      {"AZ 09,-.@Z\x7f\x01", "AZ 09,-.@Z\x7f\x01"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(displayNameCase(c.text), c.shown) << '"' << c.text << '"';
}

TEST(DisplayNameCase, ChangesNoOtherByteOfTheCodePage) {
  // The two strings run in parallel: the capital of smalls[i] is capitals[i], so both must keep
  // the same order.
  const std::string capitals = text({kCapitalUUmlaut, kCapitalEAcute, kCapitalAUmlaut, kCapitalARing, kCapitalCCedilla,
                                     kCapitalAe, kCapitalOUmlaut, kCapitalNTilde});
  const std::string smalls = text(
      {kSmallUUmlaut, kSmallEAcute, kSmallAUmlaut, kSmallARing, kSmallCCedilla, kSmallAe, kSmallOUmlaut, kSmallNTilde});
  int changed = 0;
  for (int code = 0; code < 256; ++code) {
    std::string one(1, static_cast<char>(code));
    std::string shown = displayNameCase(one);
    ASSERT_EQ(shown.size(), 1u);
    if (shown == one) continue;
    ++changed;
    std::size_t small = smalls.find(one[0]);
    if (code >= 'a' && code <= 'z') {
      EXPECT_EQ(shown[0], code - 32) << code;
    } else {
      // This must stop the test before the next line, which would otherwise index the capitals
      // with npos.
      ASSERT_NE(small, std::string::npos) << "code " << code << " changed";
      EXPECT_EQ(shown[0], capitals[small]) << code;
    }
  }
  // Unchanged codes are skipped in the loop, so a letter that wrongly stayed small would go
  // unnoticed there; the total of 34 catches it.
  EXPECT_EQ(changed, 26 + 8);
}

class ReadNameText : public ::testing::Test {
 protected:
  // The members are declared below but are already built when this body runs, so the table and the
  // directory can be used here.
  ReadNameText() {
    std::string bytes = nameRecord(padded(" 12"));  // the header: a count
    for (const Case& c : cases_) bytes += nameRecord(c.stored);
    dir_.write("name2.dat", bytes);
  }
  std::string read(Link link) {
    // The empty names leave the individual and family files unopened; reading a name touches only
    // the name file.
    PafFiles paf(files_, {.individualFile = "", .familyFile = "", .nameFile = dir_.file("name2.dat")});
    return readNameText(paf, link);
  }

  // Name links 1, 2, ... in order, each with the text it reads as.
  struct Case {
    std::string stored;
    std::string read;
  };
  const std::vector<Case> cases_ = {
      {padded("SMITH"), "SMITH"},
      {padded(std::string("SMITH\0", 6)), "SMITH"},
      {"SMIT" + std::string(13, char(200)), "SMIT"},
      {std::string(17, ' '), " "},
      // Nothing but a number above zero: a count, not a name.
      {padded("12"), ""},
      {padded(" 3 "), ""},
      {padded("+1"), ""},
      {padded("0.5"), ""},
      {padded("12", '\0'), ""},
      // A number of zero or below stays.
      {padded("0"), "0"},
      {padded("-5"), "-5"},
      // A text that only begins with a number is a name like any other.
      {padded("17 Bruton St."), "17 Bruton St."},
      {padded(" 3 MILLER"), " 3 MILLER"},
      {padded("1st Baptist Ch."), "1st Baptist Ch."},
      {padded("1ST"), "1ST"},
      {padded("MILLER 2"), "MILLER 2"},
  };
  TempDir dir_;
  FileSystem files_;
};

TEST_F(ReadNameText, TrimsTextsAndDropsThoseThatAreNothingButAPositiveNumber) {
  for (std::size_t i = 0; i < cases_.size(); ++i) {
    // Link 0 is the header, so entry 0 of the table is link 1.
    EXPECT_EQ(read(static_cast<Link>(i + 1)), cases_[i].read) << "link " << i + 1 << " '" << cases_[i].stored << "'";
  }
}

TEST_F(ReadNameText, ControlBytesAreGivenAsQuestionMarks) {
  // Some literals are split after a hex escape because the next letter is a hex digit: "\x1bB"
  // would be read as one escape.
  const Case cases[] = {
      {"A\x1b"
       "B",
       "A?B"},
      {"\r\n", "?"},  // trailing control bytes are trimmed, the first one stays
      {"X\rY\nZ\x0c!", "X?Y?Z?!"},
      {std::string("N\0O", 3), "N?O"},
      {"\x7f"
       "DEL",
       "?DEL"},
      {"\x01\x1f ok", "?? ok"},
      {"caf\x82", "caf"},  // characters above 127 are filler when trailing
      {"\x82t\xe9", "\x82t"},
      {" !~", " !~"},
  };
  const std::string path = dir_.file("name2.dat");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Links from 100 up lie beyond the fixture's 16 names, so each write lengthens the file just
    // far enough to bring its own link into range.
    Link link = static_cast<Link>(100 + i);
    writeNameRecordAt(path, recordOfLink(link), padded(cases[i].stored));
    EXPECT_EQ(read(link), cases[i].read) << "case " << i;
  }
}

// Link 0 is turned away by the range check, before the header's text is looked at.
TEST_F(ReadNameText, LinkZeroReadsTheHeaderAndGivesEmptyText) { EXPECT_EQ(read(0), ""); }

TEST_F(ReadNameText, LinkBeyondTheEndOfTheFileGivesEmptyText) {
  // The 16 table entries take links 1 to 16, so 17 is the first link past the end.
  EXPECT_EQ(read(static_cast<Link>(cases_.size() + 1)), "");
  EXPECT_EQ(read(32767), "");
  EXPECT_EQ(read(65535), "");
}

// Link 32768 would turn negative in a signed 16-bit number, and 65535 is the highest 16-bit link.
// Writing the latter makes the file 65536 records long, with everything unwritten in between
// reading as zeros.
TEST_F(ReadNameText, LinksAbove32767Work) {
  const std::string path = dir_.file("name2.dat");
  writeNameRecordAt(path, recordOfLink(32767), padded("LOW"));
  writeNameRecordAt(path, recordOfLink(32768), padded("HIGH"));
  writeNameRecordAt(path, recordOfLink(65535), padded("TOP"));
  EXPECT_EQ(read(32767), "LOW");
  EXPECT_EQ(read(32768), "HIGH");
  EXPECT_EQ(read(65535), "TOP");
  // Inside the file, a record of zero bytes: one NUL, as the trim leaves
  // it, given as "?".
  EXPECT_EQ(read(40000), "?");
}

}  // namespace
}  // namespace trevol
