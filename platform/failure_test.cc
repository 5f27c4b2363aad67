#include "platform/failure.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace trevol {
namespace {

TEST(FailureDetailTest, TheLineOfWhatFailedFitsItsWidthAndKeepsTheReason) {
  FailureDetail command = FailureDetail::ofReason("print through", "|lp -d QUEUE -o raw", "it ended with status 1");
  command.cut = FailureDetail::Cut::End;
  struct Case {
    const char* what;
    FailureDetail detail;
    std::size_t width;
    std::string line;
  };
  const Case cases[] = {
      {"the system's reason", FailureDetail::ofError("write", "/paf/DESDAT00.DAT", ENOSPC), 79,
       "Could not write /paf/DESDAT00.DAT: No space left on device"},
      {"a reason in words", FailureDetail::ofReason("use", "/paf/trevol.idx", "not a regular file"), 79,
       "Could not use /paf/trevol.idx: not a regular file"},
      {"a file's path loses its start", FailureDetail::ofError("open", "/a/very/long/path/trevol.idx", EACCES), 48,
       "Could not open .../trevol.idx: Permission denied"},
      {"a command loses its end", command, 56, "Could not print through |lp -...: it ended with status 1"},
      {"no room for the path at all", FailureDetail::ofError("open", "/paf/x", EACCES), 30,
       "Could not open ...: Permission"},
      {"a reason alone", FailureDetail::ofReason("", "", "Retry cannot mend this"), 10, "Retry cann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.detail.text(c.width), c.line);
    EXPECT_LE(c.detail.text(c.width).size(), c.width);
  }
}

TEST(FailureDetailTest, AtStepKeepsWhatFailed) {
  try {
    atStep(StepNumber{700}, [] { failWithError(ENOSPC, "write", "/paf/AHNLST00.DAT"); });
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.step(), StepNumber{700});
    EXPECT_EQ(failure.code(), error_code::kDiskFull);
    EXPECT_EQ(failure.detail().text(), "Could not write /paf/AHNLST00.DAT: No space left on device");
    return;
  }
  FAIL() << "no failure";
}

}  // namespace
}  // namespace trevol
