/*
 * Runs the runtime file name check over a table of names, with empty, hidden, path-like and
 * non-ASCII ones among the refused.
 */
#include <gtest/gtest.h>

#include "commands/python/runtime_file_name.h"

namespace zelt {
namespace {

TEST(RuntimeFileNameTest, OnlyPlainAsciiNamesOfAtMost200BytesPass) {
  const struct {
    std::string name;
    bool passes;
  } cases[] = {
      {"..", false},
      {".hidden", false},
      {"a/b", false},
      {"caf\xc3\xa9.whl", false},
      {"", false},
      {std::string(201, 'a'), false},
      {"a b.whl", false},
      {std::string(200, 'a'), true},
      {"torch-2.1.0+cpu-cp314-cp314-pyemscripten_2026_0_wasm32.whl", true},
      {"pyodide-lock.json", true},
  };
  // Lengths 200 and 201 sit on either side of the limit.
  for (const auto& c : cases) EXPECT_EQ(python::is_runtime_file_name(c.name), c.passes) << c.name;
}

}  // namespace
}  // namespace zelt
