/*
 * Checks the wording for 2 to 13 generations, the reading of the sex byte, and the finished
 * sentence on screen, chart file and printer. The sentence tests take their console, printer and
 * files from the session fixture and compare exact rows and bytes, so spacing counts as much as
 * words.
 */
#include "charts/relationship.h"

#include "charts/descent_line_walk.h"

#include <gtest/gtest.h>

#include "testing/session_fixture.h"

namespace trevol {
namespace {

TEST(RelationshipPhrase, TableForBothSexesAndNeither) {
  struct Row {
    int g;
    const char* male;
    const char* female;
    const char* neither;
  };
  // The last row is the first with a two-digit number, 13 - 3 = 10; the blank in front of the
  // number stays there too.
  const Row rows[] = {
      {2, "father of ", "mother of ", "parent of "},
      {3, "grandfather of ", "grandmother of ", "grandparent of "},
      {4, "greatgrandfather of ", "greatgrandmother of ", "greatgrandparent of "},
      {5, " 2 ggrandfather of ", " 2 ggrandmother of ", " 2 ggrandparent of "},
      {6, " 3 ggrandfather of ", " 3 ggrandmother of ", " 3 ggrandparent of "},
      {7, " 4 ggrandfather of ", " 4 ggrandmother of ", " 4 ggrandparent of "},
      {8, " 5 ggrandfather of ", " 5 ggrandmother of ", " 5 ggrandparent of "},
      {9, " 6 ggrandfather of ", " 6 ggrandmother of ", " 6 ggrandparent of "},
      {10, " 7 ggrandfather of ", " 7 ggrandmother of ", " 7 ggrandparent of "},
      {11, " 8 ggrandfather of ", " 8 ggrandmother of ", " 8 ggrandparent of "},
      {12, " 9 ggrandfather of ", " 9 ggrandmother of ", " 9 ggrandparent of "},
      {13, " 10 ggrandfather of ", " 10 ggrandmother of ", " 10 ggrandparent of "},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(relationshipPhrase(row.g, Sex::Male), row.male) << "g = " << row.g;
    EXPECT_EQ(relationshipPhrase(row.g, Sex::Female), row.female) << "g = " << row.g;
    EXPECT_EQ(relationshipPhrase(row.g, Sex::Neither), row.neither) << "g = " << row.g;
  }
}

TEST(RelationshipPhrase, SexByteOtherThanMOrFIsNeither) {
  EXPECT_EQ(sexOf('M'), Sex::Male);
  EXPECT_EQ(sexOf('F'), Sex::Female);
  // Lower-case letters are not folded: m and f count as neither, just like a blank or a zero byte.
  for (unsigned char other : {'m', 'f', ' ', '\0', 'U'}) EXPECT_EQ(sexOf(other), Sex::Neither) << int(other);
}

class RelationshipSentenceTest : public ::testing::Test, protected testing::SessionFixture {};

TEST_F(RelationshipSentenceTest, ScreenFromColumnSixFileAndPrinterAfterAnEmptyLine) {
  ChartPrinter printer(printer_, errors_);
  printer.setLineWidth(96);
  ChartWriter writer(console_.console(), printer);
  writer.start(files_.openTextFile(dir_.file("chart.dat"), TextMode::Create), true, descendantPageRule());
  // The count is set high beforehand so that a page check, if one were made, would have something
  // to act on; the same 60 is expected at the end.
  writer.setPrinterLineCount(60);

  writeRelationshipSentence(writer, RelationshipLine{"Anna   MILLER", Sex::Female, "John   SMITH", 5});
  // Closed before the file is read back below.
  writer.closeChartFile();

  // Two blanks follow "the": one belongs to the sentence, the other is the sign position of the 2.
  const std::string sentence = "Anna   MILLER is the  2 ggrandmother of John   SMITH";
  // The sentence begins with an end of line, which leaves row 1 empty; the end of line after it
  // puts the cursor on row 3.
  EXPECT_EQ(console_.row(1), "");
  EXPECT_EQ(console_.row(2), "     " + sentence);
  EXPECT_EQ(console_.screen().row(), 3);
  EXPECT_EQ(dir_.read("chart.dat"), "\r\n      " + sentence + "\r\n");
  // Written with a full page, without a form feed and without counting.
  EXPECT_EQ(printer_.bytes(), "\r\n      " + sentence + "\r\n");
  EXPECT_EQ(writer.printerLineCount(), 60);
}

TEST_F(RelationshipSentenceTest, ScreenOnlyWhenNoOutputIsChosen) {
  ChartPrinter printer(printer_, errors_);
  // start is not called on this writer, so the sentence reaches the screen and no byte goes to the
  // printer.
  ChartWriter writer(console_.console(), printer);
  writeRelationshipSentence(writer, RelationshipLine{"Hans  Maria  WEBER", Sex::Neither, "Eva   WEBER", 2});
  EXPECT_EQ(console_.row(2), "     Hans  Maria  WEBER is the parent of Eva   WEBER");
  EXPECT_EQ(printer_.bytes(), "");
}

}  // namespace
}  // namespace trevol
