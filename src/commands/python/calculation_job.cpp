/*
 * Turns the text of a job into a parsed object, a bounded time limit and a line of script. Parsing
 * and checking come first, so a bad job throws before its caller takes a place in line. The caller
 * then adds the run's token to the object, and only after that is it written into the script.
 */
#include "commands/python/calculation_job.h"

#include <algorithm>

#include "core/error.h"
#include "core/json_node.h"

namespace zelt::python {

namespace {

constexpr std::uint64_t kShortestLimitMs = 1'000;
constexpr std::uint64_t kLongestLimitMs = 120'000;

// The search goes on behind the inserted text, so a replacement is never matched again. `from`
// must not be empty, or the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

bool is_valid_input_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '.') return false;
  // Goes byte by byte: U+0085 (C2 85) is refused, while U+00A0 (C2 A0) and "é" (C3 A9) pass.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F) return false;
  }
  return true;
}

Json parse_calculation_job(std::string_view job_text) {
  Json job;
  try {
    job = json::to_json(json::parse_strict(job_text));
  } catch (const json::ParseError& e) {
    throw AppError::other(std::string("not a job: ") + e.what());
  }
  const auto code = job.is_object() ? job.find("code") : job.end();
  if (!job.is_object() || code == job.end() || !code->is_string()) throw AppError::other("a job needs code");
  const auto files = job.find("files");
  if (files != job.end() && files->is_array()) {
    for (const Json& file : *files) {
      const auto name = file.is_object() ? file.find("name") : file.end();
      if (!file.is_object() || name == file.end() || !name->is_string() ||
          !is_valid_input_file_name(name->get_ref<const std::string&>()))
        throw AppError::other(
            "an input file name may not be a path, hidden, longer than 255 bytes, or hold control characters");
    }
  }
  return job;
}

// Values outside the range are moved to its nearer end: 500 gives 1,000 ms and 300,000 gives
// 120,000 ms.
std::chrono::milliseconds calculation_limit(std::uint64_t timeout_ms) {
  return std::chrono::milliseconds(std::clamp(timeout_ms, kShortestLimitMs, kLongestLimitMs));
}

std::string calculation_script(const Json& job) {
  std::string text = dump_compact(job);
  replace_all(text, "\u2028", "\\u2028");
  replace_all(text, "\u2029", "\\u2029");
  return "window.__zeltRun(" + text + ")";
}

}  // namespace zelt::python
