/*
 * Drives two computers through the real sync commands against one shared test origin, so that
 * tests can play out a repository being started over. The command helpers build the JSON arguments
 * and return the computer's answer, while both_connected and lab_finds_it_started_over bring the
 * pair to a known state. They depend on order: both computers must be connected, then Desk starts
 * over, and only then does Lab find it. The remaining helpers read and change files, settings and
 * the repository head directly, past the commands.
 */
#pragma once
// Two computers of one person on one repository: Desk starts it over, Lab
// finds its syncs refused and answers how to continue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "git_sync/connect/connect_fixture.h"
#include "git_sync/git_config_update.h"
#include "git_sync/start_over/repository_swap.h"

namespace zelt::testing {

struct StartedOverStory : ::testing::Test {
  StartedOverStory() : desk(origin.config(), "Desk"), lab(origin.config(), "Lab") {}

  Answer connect(ConnectingComputer& computer, const std::optional<std::string>& join = std::nullopt) {
    return computer.connect(ConnectingComputer::form(origin.remote()), std::string(kConnectToken), join);
  }
  // An empty space means the personal one, whose id is the person's own id.
  static Json space_args(const ConnectingComputer& computer, const std::string& space = "") {
    return Json{{"args", {{"org_id", space.empty() ? computer.person : space}}}};
  }
  static Answer start_over(ConnectingComputer& computer, const std::string& space = "") {
    return computer.tc.call("git_sync_start_over", dump_compact(space_args(computer, space)));
  }
  static Answer run(ConnectingComputer& computer) {
    return computer.tc.call("git_sync_run", dump_compact(space_args(computer)));
  }
  static Answer join(ConnectingComputer& computer, const std::string& mode) {
    Json args = space_args(computer);
    args["args"]["mode"] = mode;
    return computer.tc.call("git_sync_join", dump_compact(args));
  }
  // Desk and Lab both connected, each having sent one node, Lab last.
  void both_connected() {
    desk.node("n-desk");
    const Answer first = connect(desk);
    ASSERT_TRUE(first.ok) << first.value;
    lab.node("n-lab");
    const Answer second = connect(lab, std::string("add"));
    ASSERT_TRUE(second.ok) << second.value;
    // Desk syncs once more because Lab's node was sent after Desk had connected; without this Desk
    // would lack n-lab.
    const Answer back = run(desk);
    ASSERT_TRUE(back.ok) << back.value;
  }
  // Lab's next sync meets Desk's new history and marks the space started over.
  void lab_finds_it_started_over() {
    const Answer refused = run(lab);
    ASSERT_FALSE(refused.ok);
    ASSERT_EQ(refused.value, "The repository was started over from Desk");
  }
  void set_config(ConnectingComputer& computer, const std::function<void(git_sync::GitConfig&)>& change) {
    git_sync::update_git_config(*computer.tc, computer.sync_dir(), [&](git_sync::GitConfig& c) {
      change(c);
      return true;
    });
  }
  static void write_file(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  // A missing file reads as empty text, so a comparison with expected content fails without an
  // exception.
  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The result keeps git's trailing newline: 41 characters for a 40-digit commit id.
  std::string head_of(ConnectingComputer& computer) {
    return run_git(computer.sync_dir() / "repo", {"rev-parse", "HEAD"});
  }

  // Must be declared before the computers: members are built in this order, and both take their
  // configuration from the origin.
  ConnectOrigin origin;
  ConnectingComputer desk;
  ConnectingComputer lab;
};

}  // namespace zelt::testing
