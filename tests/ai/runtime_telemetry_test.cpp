// ONNX Runtime's own telemetry on Linux keeps a device id and an event store
// under the user's cache folder and uploads from there. A program of ours that
// embeds a text, in a home folder of the test's, leaves no trace of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/build_paths.h"
#include "support/release_build.h"
#include "support/test_core.h"

namespace zelt::testing {
namespace {

TEST(RuntimeTelemetry, EmbeddingATextLeavesNoTelemetryFolderInTheHome) {
  TempDir home;
  const std::string model = (std::filesystem::path(ai_fixtures_dir()) / "tiny384").string();
  // As a person's session has it: no opt-out of the runtime's own set.
  const ProgramRun run = run_in_home(
      home.path(), {"env", "-u", "ORT_DISABLE_TELEMETRY", "ZELT_MODEL_DIR=" + model, zeltctl_path(), "--data-dir",
                    (home / "data").string(), "call", "ai_embed", R"({"args":{"texts":["pump seal"]}})"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(run.out.starts_with("ok {\"embeddings\":[[")) << run.out;
  EXPECT_FALSE(std::filesystem::exists(home / ".cache/Microsoft")) << "the runtime kept its device id";
}

}  // namespace
}  // namespace zelt::testing
