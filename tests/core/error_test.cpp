/*
 * Pins the texts an AppError shows to the user and to the log, and how to_app_error turns a caught
 * exception into an AppError. An error that already is an AppError keeps its kind and wording. A
 * filesystem error becomes Io, and a plain runtime_error becomes Other with its message unchanged.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/error.h"

namespace zelt {
namespace {

TEST(AppErrorTest, DisplayTextsByKind) {
  struct Case {
    AppError error;
    std::string display;
    std::string debug;
  };
  // Display adds a prefix for each kind but Other, whose message stands alone as a full sentence.
  // Debug wraps the same message in the kind's name, Other included.
  const Case cases[] = {
      {AppError::database("no such table: x"), "Database error: no such table: x", "Database(no such table: x)"},
      {AppError::io("No such file or directory (os error 2)"), "IO error: No such file or directory (os error 2)",
       "Io(No such file or directory (os error 2))"},
      {AppError::http("timeout"), "HTTP error: timeout", "Http(timeout)"},
      {AppError::json("expected value"), "JSON error: expected value", "Json(expected value)"},
      {AppError::keyring("locked"), "Keyring error: locked", "Keyring(locked)"},
      {AppError::ai("abc"), "AI error: abc", "Ai(abc)"},
      {AppError::not_found("abc"), "Not found: abc", "NotFound(abc)"},
      {AppError::other("Failed to get app data dir"), "Failed to get app data dir",
       "Other(Failed to get app data dir)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display);
    EXPECT_EQ(c.error.debug(), c.debug);
    // The page's rejection is always a JSON string, never an object.
    ASSERT_TRUE(c.error.to_json().is_string());
    EXPECT_EQ(c.error.to_json().get<std::string>(), c.display);
  }
}

TEST(AppErrorTest, WhateverABodyThrowsBecomesOneSentence) {
  auto carried = to_app_error(std::make_exception_ptr(AppError::other("This space is not one of yours.")));
  EXPECT_EQ(carried.kind(), AppError::Kind::Other);
  EXPECT_EQ(carried.display(), "This space is not one of yours.");

  auto foreign = to_app_error(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_EQ(foreign.kind(), AppError::Kind::Other);
  EXPECT_EQ(foreign.display(), "boom");

  // The sentence is built from the error code, not from what(), so the "x" given here does not
  // appear. The 2 is ENOENT, the system's number for a missing file.
  auto fs_error = to_app_error(std::make_exception_ptr(
      std::filesystem::filesystem_error("x", std::make_error_code(std::errc::no_such_file_or_directory))));
  EXPECT_EQ(fs_error.kind(), AppError::Kind::Io);
  EXPECT_EQ(fs_error.display(), "IO error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace zelt
