// A join's blocking steps: the system's own refusals come back as they were
// said, a task that broke for any other reason comes back as the join's
// sentence.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "core/error.h"
#include "git_sync/join/join_task.h"
#include "support/test_core.h"

namespace zelt::git_sync {
namespace {

// Each row hands run_join_task a callable that throws. An AppError must come back with its own
// kind and text, while std::length_error and a bare int must both become Kind::Other behind the
// prefix "Join task failed: ".
TEST(JoinTaskTest, OnlyAFailureThatIsNotTheSystemsOwnIsCalledAFailedTask) {
  testing::TestCore tc;
  const struct {
    const char* story;
    std::function<void()> work;
    AppError::Kind kind;
    std::string display;
  } cases[] = {
      {"a refusal keeps its sentence",
       [] { throw AppError::other("This repository is empty: the team space has not been sent to it yet."); },
       AppError::Kind::Other, "This repository is empty: the team space has not been sent to it yet."},
      {"a keychain failure keeps its kind", [] { throw AppError::keyring("locked"); }, AppError::Kind::Keyring,
       AppError::keyring("locked").display()},
      {"a library's exception is the task's failure", [] { throw std::length_error("basic_string::_M_create"); },
       AppError::Kind::Other, "Join task failed: basic_string::_M_create"},
      {"anything else thrown is the task's failure too", [] { throw 7; }, AppError::Kind::Other,
       "Join task failed: unknown failure"},
  };
  for (const auto& c : cases) {
    try {
      // Control passes this call only when nothing was thrown, and the next line then records a
      // failure without ending the loop. An exception of another type than AppError would escape
      // the catch and fail the test.
      run_join_task(*tc, c.work);
      ADD_FAILURE() << c.story << ": no failure";
    } catch (const AppError& e) {
      EXPECT_EQ(e.kind(), c.kind) << c.story;
      EXPECT_EQ(e.display(), c.display) << c.story;
    }
  }
}

TEST(JoinTaskTest, AStepThatSucceedsAnswersItsValue) {
  testing::TestCore tc;
  // The callable's result comes back from the call itself, so a blocking step can hand its value
  // on without a captured variable.
  EXPECT_EQ(run_join_task(*tc, [] { return std::string("space-1"); }), "space-1");
}

}  // namespace
}  // namespace zelt::git_sync
