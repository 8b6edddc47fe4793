#include "platform/fs/temporary_name.h"

#include <gtest/gtest.h>

namespace volq {
namespace {

// A file beside its final name is that name's temporary only in the form
// the writers give it: the name, a dot, a serial of two numbers, the suffix.
// Any name with the suffix is a temporary of some output, never a data file.
TEST(TemporaryNameTest, ATemporaryIsKnownOnlyInItsOwnForm) {
  const struct {
    std::string file;
    bool temporary;  // of RA20180101.dat
    bool any;        // of some output
  } cases[] = {
      {"RA20180101.dat.41-0.partial", true, true},
      {"ra20180101.DAT.7-12.partial", true, true},
      {TemporaryNameOf("RA20180101.dat", 41, 7), true, true},  // as the writers name it
      {"RA20180101.dat.partial", false, true},                 // its suffix where the serial starts
      {"RA20180101.dat..partial", false, true},
      {"RA20180101.dat.41.partial", false, true},
      {"RA20180101.dat.4a-0.partial", false, true},
      {"RA20180101.dat.41-0", false, false},
      {"SE20180101.dat.41-0.partial", false, true},
      {"RA20180101.dat", false, false},
      {".partial", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTemporaryOf(c.file, "RA20180101.dat"), c.temporary) << c.file;
    EXPECT_EQ(IsTemporaryName(c.file), c.any) << c.file;
  }
  EXPECT_EQ(TemporaryNameOf("RA20180101.dat", 41, 7), "RA20180101.dat.41-7.partial");
}

}  // namespace
}  // namespace volq
