#include "charts/chart_output.h"

#include <gtest/gtest.h>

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
  for (const char* text : {"a", "b", "c", "d", "e"}) {
    writer.line(text);
    writer.breakPageIfFull();
  }
  EXPECT_EQ(printer_.bytes(), "a\r\nb\r\nc\r\n\f\r\nPage 1\r\nd\r\ne\r\n\f\r\nPage 2\r\n");
  EXPECT_EQ(printer_.flushedAt(), (std::vector<std::size_t>{12, 29}));
}

}  // namespace
}  // namespace trevol
