#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "core/files.h"
#include "support/build_paths.h"
#include "support/test_core.h"

namespace zelt {
namespace {

namespace fs = std::filesystem;

// A desktop whose only PDF viewer is a recorder: it writes the path it was
// given into a file. zeltctl runs on that desktop, so no real viewer starts.
struct RecordingDesktop {
  RecordingDesktop() {
    create_dirs(dir / "share/applications");
    create_dirs(dir / "config");
    write_file_atomic(dir / "share/applications/zelt-test-viewer.desktop",
                      "[Desktop Entry]\nType=Application\nName=Recording viewer\n"
                      "Exec=sh -c 'printf \"%%s\" \"$1\" > " + opened().string() + "' viewer %f\n"
                      "MimeType=application/pdf;\n");
    write_file_atomic(dir / "config/mimeapps.list",
                      "[Default Applications]\napplication/pdf=zelt-test-viewer.desktop\n");
  }
  fs::path opened() const { return dir / "opened.txt"; }

  // One zeltctl call on this desktop; its output line.
  std::string call(const fs::path& data_dir, const std::string& name, const Json& args) const {
    const std::string cmd = "XDG_DATA_HOME=" + (dir / "share").string() + " XDG_CONFIG_HOME=" +
                            (dir / "config").string() + " XDG_DATA_DIRS=/usr/share " + zelt::testing::zeltctl_path() +
                            " --data-dir " + data_dir.string() + " call " + name + " '" +
                            dump_compact(Json{{"args", args}}) + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  testing::TempDir dir;
};

// The viewer runs on its own; wait for what it writes (a bound, not a measure).
std::string wait_for(const fs::path& file) {
  for (int i = 0; i < 200 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return read_file(file).value_or("");
}

TEST(GioFileOpenerTest, AScriptNamedLikeAPdfGoesToThePdfViewerAndIsNeverRun) {
  RecordingDesktop desktop;
  testing::TempDir root;
  const auto data = root / "data";
  create_dirs(data / "documents");
  const auto script = data / "documents/Report.PDF";
  write_file_atomic(script, "#!/bin/sh\ntouch " + (root / "executed").string() + "\n");
  ::chmod(script.c_str(), 0755);

  EXPECT_EQ(desktop.call(data, "file_open_native", {{"path", script.string()}}), "ok null");
  EXPECT_EQ(wait_for(desktop.opened()), fs::canonical(script).string());
  EXPECT_FALSE(fs::exists(root / "executed"));
}

}  // namespace
}  // namespace zelt
