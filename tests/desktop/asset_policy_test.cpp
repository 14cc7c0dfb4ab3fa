/*
 * Checks which window labels get a sandbox policy for asset files.
 */
#include <gtest/gtest.h>

#include "desktop/asset_policy.h"

namespace zelt::desktop {
namespace {

TEST(AssetPolicyTest, DataFolderFilesAreSandboxedOutsideRenderChecks) {
  for (const char* label : {"main", "python-run-3", "", "render-check"})
    EXPECT_EQ(asset_file_policy(label), std::optional<std::string_view>("sandbox allow-scripts")) << label;
  // A bare "render-check" is still sandboxed above; with "-5f0c" after it no policy is given.
  EXPECT_EQ(asset_file_policy("render-check-5f0c"), std::nullopt);
}

}  // namespace
}  // namespace zelt::desktop
