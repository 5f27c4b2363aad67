/*
 * Words the relationship between ancestor and descendant and writes it as one sentence.
 * relationshipPhrase picks the wording by generation count and sex, and writeRelationshipSentence
 * puts it between the two names, then sends it to the screen and through the ChartWriter.
 */
#include "charts/relationship.h"

#include "core/numbers.h"

namespace trevol {
namespace {

struct Forms {
  const char* male;
  const char* female;
  const char* neither;
};

const char* formFor(const Forms& forms, Sex sex) {
  switch (sex) {
    case Sex::Male: return forms.male;
    case Sex::Female: return forms.female;
    case Sex::Neither: return forms.neither;
  }
  return forms.neither;
}

}  // namespace

Sex sexOf(unsigned char sexByte) {
  if (sexByte == 'M') return Sex::Male;
  if (sexByte == 'F') return Sex::Female;
  return Sex::Neither;
}

std::string relationshipPhrase(int generations, Sex ancestorSex) {
  // Anything below 2 also falls here and reads as a parent.
  if (generations <= 2) return formFor({"father of ", "mother of ", "parent of "}, ancestorSex);
  if (generations == 3) return formFor({"grandfather of ", "grandmother of ", "grandparent of "}, ancestorSex);
  if (generations == 4) {
    return formFor({"greatgrandfather of ", "greatgrandmother of ", "greatgrandparent of "}, ancestorSex);
  }
  // Five generations give 5 - 3 = 2, so " 2 ggrandfather of "; the first blank is the number's
  // sign position.
  return numberWithSignPosition(generations - 3) +
         formFor({" ggrandfather of ", " ggrandmother of ", " ggrandparent of "}, ancestorSex);
}

void writeRelationshipSentence(ChartWriter& writer, const RelationshipLine& line) {
  std::string sentence =
      line.ancestorName + " is the " + relationshipPhrase(line.generations, line.ancestorSex) + line.descendantName;
  Console& console = writer.screen();
  console.endLine();
  console.printAt(6, sentence);
  console.endLine();
  // Six spaces here, while column 6 on the screen leaves five.
  std::string written = "      " + sentence;
  writer.uncountedLines({"", written});
}

}  // namespace trevol
