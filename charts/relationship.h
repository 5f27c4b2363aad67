#pragma once
// The sentence that ends a descendant chart and names the relationship
// between the ancestor and the descendant.

#include <string>

#include "charts/chart_output.h"

namespace trevol {

enum class Sex { Male, Female, Neither };

// The sex byte of an individual record: "M", "F", anything else neither.
Sex sexOf(unsigned char sexByte);

// The phrase for a line of g generations (the ancestor counted as 1, so g
// is at least 2), such as "grandmother of " or " 2 ggrandfather of ". An
// ancestor of neither sex gets the sex-neutral form ("grandparent of ").
std::string relationshipPhrase(int generations, Sex ancestorSex);

struct RelationshipLine {
  std::string ancestorName;
  Sex ancestorSex = Sex::Neither;
  std::string descendantName;
  int generations = 2;
};

// The sentence on the screen from column 6, and after an empty line with
// six spaces in front on the chart file and the printer. The printer lines
// are not counted and no page check is made before them.
void writeRelationshipSentence(ChartWriter& writer, const RelationshipLine& line);

}  // namespace trevol
