/*
 * Runs the tool on one document in a fresh output folder and turns what it left there into text,
 * pictures and a page count. The folder object lives through all the steps after its creation, so
 * a step that throws has the folder removed on the way out; the return statement is what keeps it.
 * The Markdown is looked for first at the path built from the input's stem, then by a search of
 * the output folder. Pictures and content list are taken from the folder where the Markdown was
 * found, which need not be the expected one.
 */
#include "documents/mineru/run_mineru.h"

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/core.h"
#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "documents/mineru/mineru_output.h"
#include "documents/mineru/mineru_settings.h"
#include "documents/mineru/output_folder.h"
#include "documents/mineru/tool_process.h"

namespace zelt::documents {

namespace fs = std::filesystem;

namespace {

// A place that cannot be examined counts as missing, because exists() with an error code returns
// false then, and the search goes on. Only existence is tested: an entry that cannot be run is
// still chosen.
std::optional<fs::path> find_tool(const std::vector<fs::path>& places) {
  for (const auto& place : places) {
    std::error_code ec;
    if (fs::exists(place, ec)) return place;
  }
  return std::nullopt;
}

// For "report.final.pdf" the stem is "report.final", so the Markdown is expected at
// "report.final/auto/report.final.md".
std::string stem_of(const fs::path& input) {
  const std::string stem = input.stem().native();
  if (stem.empty() || !is_valid_utf8(stem)) return "document";
  return stem;
}

fs::path choose_markdown(Logger& log, const fs::path& primary, const fs::path& output) {
  std::error_code ec;
  if (fs::exists(primary, ec)) return primary;
  log.warn(kMineruLogTarget, "[MinerU] primary md path missing ({}); scanning output_dir", path_text(primary));
  std::vector<fs::path> found;
  collect_markdown_files(log, output, 0, found);
  sort_by_file_size_desc(found);
  if (found.empty())
    throw AppError::other(fmt::format("MinerU output not found. Expected at {} or anywhere under {}",
                                      path_text(primary), path_text(output)));
  log.info(kMineruLogTarget, "[MinerU] using fallback md path: {}", path_text(found.front()));
  return found.front();
}

std::string read_markdown(const fs::path& file) {
  std::string text;
  try {
    text = read_file_or_throw(file);
  } catch (const AppError& e) {
    throw AppError::other(fmt::format("Failed to read MinerU output: {}", e.message()));
  }
  if (!is_valid_utf8(text)) throw AppError::other("Failed to read MinerU output: stream did not contain valid UTF-8");
  return text;
}

}  // namespace

MineruExtraction run_mineru(Core& core, const fs::path& input, std::string_view ext) {
  Logger& log = core.log();
  const MineruSettings settings = mineru_settings(core);
  const auto tool = find_tool(settings.tool_places);
  if (!tool) throw AppError::other(std::string(kMineruNotInstalled));

  // Made only after the tool was found, so a missing tool leaves no folder behind.
  OutputFolder folder(settings.temporary_folder.value_or(system_temporary_folder()));
  const fs::path& output = folder.path();
  const auto started = std::chrono::steady_clock::now();
  log.info(kMineruLogTarget, "[MinerU] START: {} -> {}", path_text(input), path_text(output));

  const ToolRun run = run_tool_process(
      *tool, {"-p", input.native(), "-o", output.native(), "-b", "pipeline", "-l", "en"}, started + settings.time_limit);
  if (run.timed_out) throw AppError::other("MinerU timed out after 10 minutes");
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  log.info(kMineruLogTarget, "[MinerU] Subprocess finished in {:.1f}s, exit code: {}", elapsed.count(),
           run.exit_code ? std::to_string(*run.exit_code) : std::string("none"));
  if (!run.succeeded()) {
    const std::string error_output = utf8_lossy(run.error_output);
    // Decoded before it is cut, so the limit counts whole code points. The result is a view into
    // error_output, which has to outlive both uses.
    const std::string_view kept = first_code_points(error_output, kMineruErrorChars);
    log.error(kMineruLogTarget, "[MinerU] FAILED: {}", kept);
    throw AppError::other(fmt::format("MinerU failed: {}", kept));
  }

  const std::string stem = stem_of(input);
  const fs::path markdown_file = choose_markdown(log, output / stem / "auto" / (stem + ".md"), output);
  std::string text = read_markdown(markdown_file);
  log.info(kMineruLogTarget, "[MinerU] read markdown from {} ({} chars)", path_text(markdown_file), text.size());

  const fs::path markdown_dir = markdown_file.has_parent_path() ? markdown_file.parent_path() : output;
  ExtractedText extracted;
  extracted.images = collect_markdown_images(text, markdown_dir);
  extracted.pages = count_content_list_pages(markdown_dir / (stem + "_content_list.json"));
  extracted.format = fmt::format("mineru-{}", ext);
  // Moved only now, since the image search above still reads the text.
  extracted.text = std::move(text);
  // Once keep() has run, the destructor leaves the folder in place, so a new step that can fail
  // belongs above this line.
  return MineruExtraction{std::move(extracted), folder.keep()};
}

}  // namespace zelt::documents
