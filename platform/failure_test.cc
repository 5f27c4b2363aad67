/*
 * Checks how the line of a failure is cut to a width and which step a failure reports. The first
 * test runs a table of details and widths through text(); the other two raise failures inside
 * StepScopes and compare the step each one carries. They rely on the step being 0 when a test
 * begins, since a scope puts back what it found.
 */
#include "platform/failure.h"

#include <cerrno>
#include <functional>

#include <gtest/gtest.h>

namespace trevol {
namespace {

TEST(FailureDetailTest, TheLineOfWhatFailedFitsItsWidthAndKeepsTheReason) {
  FailureDetail command = FailureDetail::ofReason("print through", "|lp -d QUEUE -o raw", "it ended with status 1");
  // Cut from the end, the command keeps its start. At width 56 the head and the tail take 24 bytes
  // each and the mark 3, which leaves 5 for "|lp -".
  command.cut = FailureDetail::Cut::End;
  struct Case {
    const char* what;
    FailureDetail detail;
    std::size_t width;
    std::string line;
  };
  // The widths are chosen so that each way of shortening in text() is reached. In the case of
  // width 60, the reason with its colon takes 25 bytes and the mark 3, so 32 bytes of "Could not
  // keep the chart's bytes" stay. The system's reasons are strerror's English texts.
  const Case cases[] = {
      {"the system's reason", FailureDetail::ofError("write", "/paf/DESDAT00.DAT", ENOSPC), 79,
       "Could not write /paf/DESDAT00.DAT: No space left on device"},
      {"a reason in words", FailureDetail::ofReason("use", "/paf/trevol.idx", "not a regular file"), 79,
       "Could not use /paf/trevol.idx: not a regular file"},
      {"a file's path loses its start", FailureDetail::ofError("open", "/a/very/long/path/trevol.idx", EACCES), 48,
       "Could not open .../trevol.idx: Permission denied"},
      {"a command loses its end", command, 56, "Could not print through |lp -...: it ended with status 1"},
      {"no room for the path at all: the operation gives way", FailureDetail::ofError("open", "/paf/x", EACCES), 30,
       "Could no...: Permission denied"},
      {"a long operation gives way to the reason",
       FailureDetail::ofReason("keep the chart's bytes for Retry of the printer command", "|lp -d »Büro«",
                               "No space left on device"),
       60, "Could not keep the chart's bytes...: No space left on device"},
      {"the chart's bytes not kept for Retry",
       FailureDetail::ofReason("print again through", "|lp -d QUEUE",
                               "the chart's printer bytes could not be kept: No space left on device"),
       79, "Could ...: the chart's printer bytes could not be kept: No space left on device"},
      {"no room for more than the reason", FailureDetail::ofError("open", "/paf/x", EACCES), 18, "Permission denied"},
      {"a reason alone", FailureDetail::ofReason("", "", "Retry cannot mend this"), 10, "Retry cann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.detail.text(c.width), c.line);
    EXPECT_LE(c.detail.text(c.width).size(), c.width);
  }
}

TEST(StepScopeTest, AFailureTakesTheStepInForceAndKeepsWhatFailed) {
  try {
    StepScope scope(StepNumber{700});
    failWithError(ENOSPC, "write", "/paf/AHNLST00.DAT");
  } catch (const Failure& failure) {
    // The scope has already ended when the handler runs, so 700 can only come from the number
    // stored in the Failure, not from the step in force.
    EXPECT_EQ(failure.step(), StepNumber{700});
    EXPECT_EQ(failure.code(), error_code::kDiskFull);
    EXPECT_EQ(failure.detail().text(), "Could not write /paf/AHNLST00.DAT: No space left on device");
    return;
  }
  FAIL() << "no failure";
}

// Where each failure below is raised, and the step it must report.
TEST(StepScopeTest, TheInnerStepWinsAndTheOuterHoldsAgainAfterItAlsoWhenAFailurePassesThrough) {
  // Runs the callable and returns the step of the Failure it throws. When nothing is thrown, the
  // test is marked as failed and -1 comes back, which equals none of the expected steps.
  auto stepOf = [](const std::function<void()>& raise) {
    try {
      raise();
    } catch (const Failure& failure) {
      return failure.step();
    }
    ADD_FAILURE() << "no failure";
    return StepNumber{-1};
  };
  EXPECT_EQ(currentStep(), StepNumber{0}) << "outside every scope";
  // Stays in force to the end of the test, so every later check outside an inner scope expects
  // 540.
  StepScope outer(StepNumber{540});
  EXPECT_EQ(stepOf([] { fail(error_code::kDiskFull); }), StepNumber{540});
  EXPECT_EQ(stepOf([] {
              StepScope inner(StepNumber{530});
              fail(error_code::kBadRecordNumber);
            }),
            StepNumber{530});
  EXPECT_EQ(currentStep(), StepNumber{540}) << "the inner scope ended with the failure that left it";
  EXPECT_EQ(stepOf([] {
              // This scope still saves 540 and puts it back at its end; it just sets nothing in
              // between.
              StepScope none(StepNumber{0});
              fail(error_code::kBadRecordNumber);
            }),
            StepNumber{540})
      << "a scope of step 0 keeps the step in force";
  {
    // Three scopes deep, the step goes from 540 to 542 to 536 and back the same way, each
    // destructor restoring what its own constructor saved.
    StepScope inner(StepNumber{542});
    {
      StepScope innermost(StepNumber{536});
      EXPECT_EQ(currentStep(), StepNumber{536});
    }
    EXPECT_EQ(currentStep(), StepNumber{542});
  }
  EXPECT_EQ(stepOf([] { failWithError(EIO, "read", "/paf/trevol.idx"); }), StepNumber{540});
}

}  // namespace
}  // namespace trevol
