/*
 * Checks that parsing a stamp record takes known keys from the text before its first NUL, and that
 * a default AppConfig takes its version and updater key from the program's own stamp.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/build_stamp.h"
#include "core/config.h"

namespace zelt {
namespace {

TEST(BuildStampTest, ARecordIsReadLineByLineUpToItsFirstNul) {
  std::string record = "version=0.3.5\nupdate_feed=https://downloads.example.com/desktop/latest.json\n"
                       "update_pubkey=dW50cnVzdGVk=\nsomething_newer=kept out\nno equals sign\n";
  record.resize(kBuildStampSize, '\0');
  // The 13 characters overwrite padding 20 bytes before the end, behind the first NUL. A parser
  // that read the whole record would report 9.9.9 instead of 0.3.5.
  record.replace(record.size() - 20, 13, "version=9.9.9");
  BuildStamp stamp = parse_build_stamp(record);
  EXPECT_EQ(stamp.version, "0.3.5");
  EXPECT_EQ(stamp.update_feed, "https://downloads.example.com/desktop/latest.json");
  EXPECT_EQ(stamp.update_pubkey, "dW50cnVzdGVk=");
  EXPECT_TRUE(stamp.pdfium_dev_dir.empty());
}

TEST(BuildStampTest, TheConfigurationCarriesThisProgramsStamp) {
  const BuildStamp& stamp = build_stamp();
  AppConfig config;
  EXPECT_FALSE(stamp.version.empty());
  EXPECT_EQ(config.version, stamp.version);
  EXPECT_EQ(config.updater.pubkey, stamp.update_pubkey);
  EXPECT_EQ(config.pdfium.folders.empty(), stamp.pdfium_dev_dir.empty());
}

}  // namespace
}  // namespace zelt
