#include "charts/chart_output.h"

#include <gtest/gtest.h>

#include <string>

#include "lists/output_file_names.h"
#include "testing/captured_printer.h"
#include "testing/session_fixture.h"

namespace trevol {
namespace {

struct ChartWriterTest : ::testing::Test, testing::SessionFixture {};

// The printer is handed each page as it is complete: after the form feed
// that ends it, before the next page's head.
TEST_F(ChartWriterTest, ThePrinterIsHandedEachPageAfterItsFormFeed) {
  ChartPrinter printer(printer_, errors_);
  ChartWriter writer(console_.console(), printer);
  writer.start(nullptr, true, PageRule{.lastLine = 2, .countAfterBreak = 1, .head = [](int page) {
                                         return std::vector<std::string>{"Page " + std::to_string(page)};
                                       }});
  RinSaver noList;
  for (const char* text : {"a", "b", "c", "d", "e"}) {
    writer.line(text);
    writer.breakPageIfFull(noList);
  }
  EXPECT_EQ(printer_.bytes(), "a\r\nb\r\nc\r\n\f\r\nPage 1\r\nd\r\ne\r\n\f\r\nPage 2\r\n");
  EXPECT_EQ(printer_.flushedAt(), (std::vector<std::size_t>{12, 29}));
}

// A printed line longer than the width goes on in pieces of the width,
// each ending in CR LF; a shorter line after a longer one takes nothing
// of it.
TEST_F(ChartWriterTest, APrintedLineIsBrokenAfterTheWidth) {
  struct Case {
    std::string text;
    std::string printed;
  };
  const Case cases[] = {
      {"", "\r\n"},
      {"abc", "abc\r\n"},
      {"abcd", "abcd\r\n"},
      {"abcde", "abcd\r\ne\r\n"},
      {"abcdefgh", "abcd\r\nefgh\r\n"},
      {"abcdefghi", "abcd\r\nefgh\r\ni\r\n"},
      {"z", "z\r\n"},
  };
  ChartPrinter printer(printer_, errors_);
  printer.setLineWidth(4);
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    printer.writeLine(c.text);
    expected += c.printed;
    EXPECT_EQ(printer_.bytes(), expected);
  }
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

class ChartPagesTest : public ::testing::Test, protected testing::SessionFixture {
 protected:
  ChartPagesTest() { useTempDirAsPafDirectory(); }
};

// A hard kill loses at most one page of the chart file and of the list: at
// every page end of the printer's page rule both are on disk, whether or not
// the chart is printed, and the printer alone gets the form feed.
TEST_F(ChartPagesTest, TheChartFileAndTheListAreOnDiskAtEveryPageEnd) {
  for (bool printed : {false, true}) {
    SCOPED_TRACE(printed ? "printed" : "not printed");
    ChartPrinter printer(printer_, errors_);
    ChartWriter writer(console_.console(), printer);
    std::unique_ptr<TextFile> chartFile = claimOutputTextFile(files_, settings_.pafDirectory, "AHNTAF");
    const std::string chartName = baseName(chartFile->path());
    RinSaver rins(claimOutputTextFile(files_, settings_.pafDirectory, "AHNLST"));
    const std::string listName = baseName(rins.name());
    writer.start(std::move(chartFile), printed,
                 PageRule{.lastLine = 3, .countAfterBreak = 1, .head = {}, .firstPageNumber = 1});

    for (Rin rin : {1, 2, 3}) {
      rins.save(rin);
      writer.line("entry " + std::to_string(rin));
      writer.breakPageIfFull(rins);
    }
    EXPECT_EQ(dir_.read(chartName), "") << "the page is not full";
    EXPECT_EQ(dir_.read(listName), "");
    rins.save(4);
    writer.line("entry 4");
    writer.breakPageIfFull(rins);
    EXPECT_EQ(dir_.read(chartName), "entry 1\r\nentry 2\r\nentry 3\r\nentry 4\r\n");
    EXPECT_EQ(dir_.read(listName), " 1 \r\n 2 \r\n 3 \r\n 4 \r\n");
    EXPECT_EQ(printer_.bytes().find('\x0c') != std::string::npos, printed);
    EXPECT_EQ(writer.printerLineCount(), 1);

    writer.closeList(rins);
    writer.closeChartFile();
    EXPECT_EQ(files_.openCount(), 0u);
  }
}

}  // namespace
}  // namespace trevol
