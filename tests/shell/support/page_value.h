#pragma once
// The page's value of a script body that must run: a script that fails fails
// the test. Header only, for the test files (the support folder's unit also
// holds X11's macros, which clash with the test framework's names).
#include <string>

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include "shell/support/shell_fixture.h"

namespace zelt::testing {

inline Json page_value(WebKitWebView* view, const std::string& body) {
  auto r = run_js(view, body);
  EXPECT_TRUE(r.ok) << r.error;
  return r.value;
}

}  // namespace zelt::testing
