#include "paf/dates.h"

#include <gtest/gtest.h>

#include <vector>

namespace trevol {
namespace {

struct DateCase {
  PafDate bytes;
  const char* text;
};

void expectDecodes(const std::vector<DateCase>& cases) {
  for (const DateCase& c : cases) {
    EXPECT_EQ(decodePafDate(c.bytes), c.text)
        << std::hex << int(c.bytes[0]) << ' ' << int(c.bytes[1]) << ' ' << int(c.bytes[2]) << ' ' << int(c.bytes[3]);
  }
}

// Each field at the ends of its range lies in its own bits and comes out
// as it went in.
TEST(PafDateFields, EachFieldInItsOwnBits) {
  struct Row {
    PafDateFields fields;
    PafDate stored;
  };
  const Row rows[] = {
      {{0, 0, 0, DateQualifier::Before, 0}, {0x00, 0x00, 0x00, 0x00}},
      {{4095, 31, 31, DateQualifier::After, 255}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{4095, 0, 0, DateQualifier::Before, 0}, {0xFF, 0xF0, 0x00, 0x00}},
      {{0, 31, 0, DateQualifier::Before, 0}, {0x00, 0x0F, 0x80, 0x00}},
      {{0, 0, 31, DateQualifier::Before, 0}, {0x00, 0x00, 0x7C, 0x00}},
      {{0, 0, 0, DateQualifier::After, 0}, {0x00, 0x00, 0x03, 0x00}},
      {{0, 0, 0, DateQualifier::Before, 255}, {0x00, 0x00, 0x00, 0xFF}},
      {{0, 1, 0, DateQualifier::About, 0}, {0x00, 0x00, 0x81, 0x00}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(packPafDate(row.fields), row.stored) << row.fields.year << "-" << row.fields.month;
    EXPECT_EQ(unpackPafDate(row.stored), row.fields) << row.fields.year << "-" << row.fields.month;
  }
}

TEST(DecodePafDate, WorkedExamples) {
  expectDecodes({
      {{0x6D, 0x66, 0x16, 0x00}, " 5 Dec 1750"},
      {{0x6D, 0x60, 0x01, 0x01}, " Abt 1750/1751"},
      {{0x75, 0x25, 0xA0, 0x00}, " Bef 8 Nov 1874"},
      {{0x7C, 0x30, 0x8A, 0x00}, " 2 Jan 1987"},
      {{0x6D, 0x63, 0x02, 0x00}, " Jun 1750"},
      {{0x6D, 0x60, 0x12, 0x00}, " 4 1750"},
      {{0x7D, 0xA0, 0x02, 0x00}, " 2010"},
      {{0x7D, 0xB0, 0x02, 0x00}, ""},
      {{0x00, 0x00, 0x00, 0x00}, ""},
  });
}

TEST(DecodePafDate, QualifiersYearBoundsAndDualYears) {
  expectDecodes({
      {{0x6D, 0x60, 0x00, 0x00}, " Bef 1750"},  // qualifier bits 00 are "before"
      {{0x6D, 0x60, 0x03, 0x00}, " Aft 1750"},
      {{0x6D, 0x66, 0x17, 0x00}, " Aft 5 Dec 1750"},
      {{0x7D, 0xB6, 0x16, 0x00}, ""},            // 2011 with a valid month and day
      {{0xFF, 0xF6, 0x16, 0x00}, ""},            // year 4095
      {{0x00, 0x06, 0x16, 0x05}, ""},            // year 0 whatever the rest holds
      {{0x00, 0x10, 0x02, 0x00}, " 1"},          // year 1
      {{0x7D, 0xA0, 0x02, 0xFF}, " 2010/2265"},  // the full second year, never shortened
      {{0x7D, 0xA0, 0x01, 0x01}, " Abt 2010/2011"},
  });
}

TEST(DecodePafDate, DaysAndMonthsAreNotValidated) {
  expectDecodes({
      {{0x6D, 0x61, 0x7E, 0x00}, " 31 Feb 1750"},
      {{0x6D, 0x60, 0xFE, 0x00}, " 31 Jan 1750"},
      {{0x6D, 0x60, 0x06, 0x00}, " 1 1750"},
      // Months 13 to 31 give no month text; the day and the year still show.
      {{0x6D, 0x66, 0x92, 0x00}, " 4 1750"},     // month 13
      {{0x6D, 0x6F, 0x96, 0x00}, " 5 1750"},     // month 31
      {{0x6D, 0x6F, 0x82, 0x01}, " 1750/1751"},  // month 31, no day
  });
}

TEST(DecodePafDate, TooFewBytesGiveEmptyText) {
  EXPECT_EQ(decodePafDate(std::span<const std::uint8_t>()), "");
  const std::uint8_t three[] = {0x6D, 0x66, 0x16};
  EXPECT_EQ(decodePafDate(std::span<const std::uint8_t>(three)), "");
}

}  // namespace
}  // namespace trevol
