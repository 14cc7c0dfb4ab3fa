#pragma once
// Drives zeltctl as a person would: one process over a data directory, one
// command per line, so that what a command keeps in memory (the signed-in
// context) carries to the next line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/json.h"
#include "support/build_paths.h"
#include "support/test_core.h"

namespace zelt::testing_ctl {

// Runs one zeltctl process over the lines; answers one per line. `launcher`
// comes before zeltctl on its shell command line (a memory limit, say).
inline std::vector<std::string> run_lines(const std::filesystem::path& data_dir,
                                          const std::vector<std::string>& lines, const std::string& launcher = "") {
  testing::TempDir tmp;
  std::string input;
  for (const auto& l : lines) input += l + "\n";
  write_file_atomic(tmp / "in", input);
  std::string cmd = launcher + std::string(zelt::testing::zeltctl_path()) + " --data-dir " + data_dir.string() +
                    " < " + (tmp / "in").string() + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  pclose(p);
  std::vector<std::string> answers;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) answers.push_back(line);
  return answers;
}

// The value of an "ok" answer.
inline Json ok_value(const std::string& answer) {
  EXPECT_EQ(answer.rfind("ok ", 0), 0u) << answer;
  if (answer.rfind("ok ", 0) != 0) return nullptr;
  return Json::parse(answer.substr(3));
}

// {"args": a} as one line's payload.
inline std::string args(const Json& a) { return dump_compact(Json{{"args", a}}); }

// A db_execute line: the statement, its parameters, and what to answer ("run",
// "all", "values").
inline std::string sql(const std::string& text, Json params = Json::array(), const std::string& mode = "run") {
  return "db_execute " + args(Json::array({text, std::move(params), mode}));
}

}  // namespace zelt::testing_ctl
