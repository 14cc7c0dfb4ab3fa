/*
 * Checks how a display name is read from machine-info text, first by the parser on plain strings,
 * then by the source object that opens a given file and also gives the host name and environment
 * variables.
 */
#include <gtest/gtest.h>

#include "core/files.h"
#include "platform/linux_computer_name.h"
#include "support/test_core.h"

namespace zelt::platform {
namespace {

TEST(LinuxComputerNameTest, PrettyHostnameFromMachineInfo) {
  struct Case {
    std::string text, name;
  };
  // The last of repeated assignments wins, and a commented, longer or absent key gives an empty
  // name, not an error.
  const Case cases[] = {
      {"PRETTY_HOSTNAME=\"Lab Mac\"\n", "Lab Mac"},
      {"# comment\nCHASSIS=laptop\nPRETTY_HOSTNAME='Bench two'\n", "Bench two"},
      {"PRETTY_HOSTNAME=plain\n", "plain"},
      {"PRETTY_HOSTNAME=\"Say \\\"hi\\\"\"", "Say \"hi\""},
      {"PRETTY_HOSTNAME=Lab\\ Mac", "Lab Mac"},
      {"PRETTY_HOSTNAME=first\nPRETTY_HOSTNAME=second\n", "second"},
      {"  PRETTY_HOSTNAME = \"spaced\"", "spaced"},
      {"#PRETTY_HOSTNAME=hidden\n", ""},
      {"PRETTY_HOSTNAMEX=other\nCHASSIS=desktop\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(pretty_hostname_from_machine_info(c.text), c.name) << c.text;
}

TEST(LinuxComputerNameTest, ReadsTheGivenFileAndTheSystem) {
  testing::TempDir dir;
  write_file_atomic(dir / "machine-info", "PRETTY_HOSTNAME=\"Lab Mac\"\n");
  EXPECT_EQ(LinuxComputerNameSources(dir / "machine-info").pretty_name(), "Lab Mac");
  // Without the file the pretty name is empty, yet the host name must still be found.
  LinuxComputerNameSources missing(dir / "absent");
  EXPECT_EQ(missing.pretty_name(), "");
  EXPECT_FALSE(missing.host_name().empty());
  EXPECT_FALSE(missing.environment("ZELT_SURELY_UNSET_VARIABLE"));
}

}  // namespace
}  // namespace zelt::platform
