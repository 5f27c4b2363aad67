/*
 * Checks which directory a typed path resolves to and where the home directory is taken from. The
 * path cases share one disk filled at the start, and each brings its own home, so HOME plays no
 * part in them. The other test varies HOME and compares with the running user's password entry.
 */
#include "platform/typed_path.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/home_variable.h"
#include "testing/memory_disk.h"

namespace trevol {
namespace {

// The readings of a typed path on a disk with these directories (and one
// file): the first reading that names a directory is used, else the path
// as typed with "~" read.
TEST(ResolveTypedPath, UsesTheFirstReadingThatNamesADirectory) {
  testing::MemoryDisk disk;
  for (const char* directory : {"/home", "/home/anna", "/home/anna/paf", "/data", "/data/paf", "/data/a b", "/data/'q'",
                                "/data/trail ", "/data/~"}) {
    disk.makeDirectory(directory);
  }
  // This path exists but is no directory, so " /data/file " has to come back with its blanks.
  disk.writeFile("/data/file", "x");
  struct Case {
    const char* typed;
    const char* home;
    const char* used;
  };
  // With blanks inside the quotes, as in "\" /data/paf \"", the first three readings fail and the
  // fourth, unquoted and then stripped, matches. One pair of quotes comes off at most, so
  // "''/data/paf''" matches nothing. A "~" behind a blank is not read in the fallback.
  const std::vector<Case> cases = {
      {"/data/paf", "/home/anna", "/data/paf"},
      {"~", "/home/anna", "/home/anna"},
      {"~/paf", "/home/anna", "/home/anna/paf"},
      {"~/paf", "/home/anna/", "/home/anna/paf"},
      {"~/", "/home/anna", "/home/anna/"},
      {"~paf", "/home/anna", "~paf"},
      {"/data/~", "/home/anna", "/data/~"},
      {"~/paf", "", "~/paf"},
      {" /data/paf ", "/home/anna", "/data/paf"},
      {"   /data/paf", "/home/anna", "/data/paf"},
      {"'/data/paf'", "/home/anna", "/data/paf"},
      {"\"/data/paf\"", "/home/anna", "/data/paf"},
      {" \"/data/a b\" ", "/home/anna", "/data/a b"},
      {"\" /data/paf \"", "/home/anna", "/data/paf"},
      {"'~/paf'", "/home/anna", "/home/anna/paf"},
      {"/data/'q'", "/home/anna", "/data/'q'"},
      {"'/data/'q''", "/home/anna", "/data/'q'"},
      {"/data/trail ", "/home/anna", "/data/trail "},
      {"'/data/paf\"", "/home/anna", "'/data/paf\""},
      {"''/data/paf''", "/home/anna", "''/data/paf''"},
      {" '/data/nowhere' ", "/home/anna", " '/data/nowhere' "},
      {" ~/nowhere ", "/home/anna", " ~/nowhere "},
      {"~/nowhere", "/home/anna", "/home/anna/nowhere"},
      {" /data/file ", "/home/anna", " /data/file "},
      {"", "/home/anna", ""},
      {"   ", "/home/anna", "   "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveTypedPath(c.typed, c.home, disk), c.used) << "[" << c.typed << "] home " << c.home;
  }
}

TEST(HomeDirectory, IsHomeOrElseTheUsersEntryInThePasswordFile) {
  const passwd* entry = ::getpwuid(::getuid());
  // Copied at once, because later password lookups may overwrite the entry getpwuid returned.
  const std::string fromPasswordFile = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
  {
    testing::HomeVariable home("/home/anna");
    EXPECT_EQ(homeDirectory(), "/home/anna");
  }
  // The cast gives both elements one type; a bare nullptr beside a literal would leave the list's
  // type undeducible.
  for (const char* unusable : {static_cast<const char*>(nullptr), ""}) {
    testing::HomeVariable home(unusable);
    EXPECT_EQ(homeDirectory(), fromPasswordFile) << (unusable == nullptr ? "HOME not set" : "HOME empty");
  }
}

}  // namespace
}  // namespace trevol
