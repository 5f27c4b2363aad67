#pragma once
// People of the test databases, built in one line.

#include <string>

#include "writer/paf_writer.h"

namespace trevol::testing {

// A person with a surname, the given names and the sex byte, and a birth
// year when `born` is not 0.
inline writer::Person person(const std::string& surname, const std::string& first, char sex, int born = 0,
                             const std::string& second = "") {
  writer::Person p;
  p.surname = surname;
  p.given = {first, second, ""};
  p.sex = sex;
  if (born != 0) p.birth = writer::encodePafDate(born);
  return p;
}

// A person with two given names and the sex byte.
inline writer::Person person(const std::string& surname, const std::string& first, const std::string& second,
                             char sex) {
  return person(surname, first, sex, 0, second);
}

}  // namespace trevol::testing
