/*
 * Tests the small text file that marks a leave under way on this computer. Its first non-blank
 * line is the time of the leave and the second the person, who may be missing. The path comes from
 * the data folder and the space's id, and exists only for a team space's id. From the file, the
 * current person and the time now follows the state of the leave: none, unsettled, or settled by
 * this person or another.
 */
#include "team/leaving_marker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/files.h"
#include "support/test_core.h"
#include "team/host/member_cache_fixture.h"

namespace zelt::team {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSpace = "6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f";

TEST(LeavingMarkerTest, ReadsTheStampAndThePerson) {
  struct Case {
    std::string what;
    std::string bytes;
    // Bytes that are not UTF-8 give no marker even when the time line is readable, so no half-read
    // marker comes back.
    std::optional<std::string> at;  // none: no marker
    std::optional<std::string> person;
  };
  const std::vector<Case> cases = {
      {"as written", "2026-05-01T12:00:00.000Z\norg-1\n", "2026-05-01T12:00:00.000Z", "org-1"},
      {"blank lines and blanks around the values", "\n  \n  2026-05-01T12:00:00.000Z \n\n\t org-1  \n\n",
       "2026-05-01T12:00:00.000Z", "org-1"},
      {"CRLF", "2026-05-01T12:00:00.000Z\r\norg-1\r\n", "2026-05-01T12:00:00.000Z", "org-1"},
      {"no final line feed, a further line", "2026-05-01T12:00:00.000Z\norg-1\nmore", "2026-05-01T12:00:00.000Z",
       "org-1"},
      {"a time alone", "2026-05-01T12:00:00.000Z\n", "2026-05-01T12:00:00.000Z", std::nullopt},
      {"empty", "", std::nullopt, std::nullopt},
      {"only blanks", " \r\n\n\t\n", std::nullopt, std::nullopt},
      {"not UTF-8", "2026-05-01T12:00:00.000Z\n\xff\xfe\n", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto marker = parse_leaving_marker(c.bytes);
    ASSERT_EQ(marker.has_value(), c.at.has_value()) << c.what;
    if (!marker) continue;
    EXPECT_EQ(marker->at, *c.at) << c.what;
    EXPECT_EQ(marker->person, c.person) << c.what;
  }
}

TEST(LeavingMarkerTest, OnlyATeamSpaceIdHasAMarkerPath) {
  const fs::path data = "/data";
  EXPECT_EQ(leaving_marker_path(data, kSpace), data / "sync/spaces" / kSpace / "leaving");
  // The last id starts with a valid one, so a check of the beginning would let it through and the
  // path would climb out of the space's folder.
  for (const char* id : {"org-1", "..", "../..", "", "6b1f3c2e-8d4a-4f5b-9c0e-1a2b3c4d5e6f/.."})
    EXPECT_FALSE(leaving_marker_path(data, id)) << id;
}

TEST(LeavingMarkerTest, IsWrittenWholeAndRemoved) {
  testing::TempDir tmp;
  const auto path = tmp / "leaving";
  write_leaving_marker(path, LeavingMarker{"2026-05-01T12:00:00.000Z", "org-1"});
  EXPECT_EQ(read_file_or_throw(path), "2026-05-01T12:00:00.000Z\norg-1\n");
  write_leaving_marker(path, LeavingMarker{"2026-05-02T12:00:00.000Z", "org-2"});
  EXPECT_EQ(read_file_or_throw(path), "2026-05-02T12:00:00.000Z\norg-2\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1) << "no stray file";
  // Writing no marker is how the file is removed.
  write_leaving_marker(path, std::nullopt);
  EXPECT_FALSE(fs::exists(path));
  write_leaving_marker(tmp / "missing/leaving", LeavingMarker{"x", std::nullopt});  // ignored
}

TEST(LeavingMarkerTest, ALeaveSettlesAfterThreeDays) {
  testing::TempDir tmp;
  const auto data = tmp.path();
  const auto now = testing::at("2026-05-10T12:00:00.000Z");
  const auto marker = *leaving_marker_path(data, kSpace);
  fs::create_directories(marker.parent_path());
  struct Case {
    std::optional<std::string> bytes;  // none: no marker file
    LeaveMarkerState state;
  };
  // With now at 10 May 12:00, three days back is 7 May 12:00. A stamp one millisecond later is
  // unsettled, and the exact stamp is settled. A time that cannot be read stays unsettled, and a
  // marker without a person counts as one's own.
  const std::vector<Case> cases = {
      {std::nullopt, LeaveMarkerState::NoMarker},
      {"", LeaveMarkerState::NoMarker},
      {"soon\norg-1\n", LeaveMarkerState::Unsettled},
      {"2026-05-08T12:00:00.000Z\norg-1\n", LeaveMarkerState::Unsettled},
      {"2026-05-07T12:00:00.001Z\norg-1\n", LeaveMarkerState::Unsettled},
      {"2026-05-07T12:00:00.000Z\norg-1\n", LeaveMarkerState::SettledByMe},
      {"2026-05-07T12:00:00.000Z\n", LeaveMarkerState::SettledByMe},
      {"2026-05-01T12:00:00.000Z\nuser-2\n", LeaveMarkerState::SettledByOther},
  };
  for (const auto& c : cases) {
    // Removes the file of the case before, so that a case without bytes really has none.
    fs::remove(marker);
    if (c.bytes) write_file_atomic(marker, *c.bytes);
    EXPECT_EQ(leave_marker_state(data, kSpace, "org-1", now), c.state) << c.bytes.value_or("(none)");
  }
  EXPECT_EQ(leave_marker_state(data, "org-1", "org-1", now), LeaveMarkerState::NoMarker);
}

}  // namespace
}  // namespace zelt::team
