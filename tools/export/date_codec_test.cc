// One stored date through every program that handles it: the fields packed
// into the four stored bytes, those bytes as the charts show them and as
// the export writes them, and the export's text imported again into the
// same four bytes.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "paf/dates.h"
#include "tools/export/gedcom_export.h"
#include "tools/import/gedcom_dates.h"

namespace trevol {
namespace {

using Q = DateQualifier;

struct DateRow {
  PafDateFields fields;
  PafDate stored;
  const char* chart;
  const char* gedcom;
  // The bytes the import stores of the GEDCOM text, where they differ
  // from the stored ones; nothing when the text reads back as stored.
  std::optional<PafDate> imported = std::nullopt;
};

std::string shown(const PafDateFields& f) {
  return std::to_string(f.year) + "-" + std::to_string(f.month) + "-" + std::to_string(f.day) + " q" +
         std::to_string(static_cast<int>(f.qualifier)) + " +" + std::to_string(f.dualOffset);
}

TEST(DateCodec, FieldsBytesChartTextGedcomTextAndBackAgain) {
  const DateRow rows[] = {
      {{1750, 12, 5, Q::Exact, 0}, {0x6D, 0x66, 0x16, 0x00}, " 5 Dec 1750", "5 DEC 1750"},
      {{1750, 0, 0, Q::About, 1}, {0x6D, 0x60, 0x01, 0x01}, " Abt 1750/1751", "ABT 1750/51"},
      {{1874, 11, 8, Q::Before, 0}, {0x75, 0x25, 0xA0, 0x00}, " Bef 8 Nov 1874", "BEF 8 NOV 1874"},
      {{1987, 1, 2, Q::Exact, 0}, {0x7C, 0x30, 0x8A, 0x00}, " 2 Jan 1987", "2 JAN 1987"},
      {{1750, 6, 0, Q::Exact, 0}, {0x6D, 0x63, 0x02, 0x00}, " Jun 1750", "JUN 1750"},
      {{1650, 3, 24, Q::After, 1}, {0x67, 0x21, 0xE3, 0x01}, " Aft 24 Mar 1650/1651", "AFT 24 MAR 1650/51"},
      {{1799, 0, 0, Q::Exact, 1}, {0x70, 0x70, 0x02, 0x01}, " 1799/1800", "1799/00"},
      {{987, 2, 28, Q::Exact, 0}, {0x3D, 0xB1, 0x72, 0x00}, " 28 Feb 987", "28 FEB 987"},
      {{2010, 0, 0, Q::Exact, 0}, {0x7D, 0xA0, 0x02, 0x00}, " 2010", "2010"},
      // What GEDCOM cannot give as it stands: the day of no month, and a
      // year after the last one the charts show.
      {{1750, 0, 4, Q::Exact, 0}, {0x6D, 0x60, 0x12, 0x00}, " 4 1750", "1750", PafDate{0x6D, 0x60, 0x02, 0x00}},
      {{2011, 0, 0, Q::Exact, 0}, {0x7D, 0xB0, 0x02, 0x00}, "", "", PafDate{}},
  };
  for (const DateRow& row : rows) {
    SCOPED_TRACE(shown(row.fields));
    PafDate packed = packPafDate(row.fields);
    EXPECT_EQ(packed, row.stored);
    EXPECT_EQ(unpackPafDate(packed), row.fields);
    EXPECT_EQ(decodePafDate(packed), row.chart);
    std::string gedcom = gedcom_export::gedcomDate(packed).text;
    EXPECT_EQ(gedcom, row.gedcom);
    gedcom::ConvertedDate imported = gedcom::convertGedcomDate(gedcom);
    EXPECT_EQ(imported.date, row.imported.value_or(row.stored)) << shown(unpackPafDate(imported.date));
  }
}

}  // namespace
}  // namespace trevol
