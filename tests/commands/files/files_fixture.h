#pragma once
// A core on a fresh data directory whose file opener only records what it was
// asked to open, so that no viewer is ever started by a test.
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/files.h"
#include "command_table/calls.h"
#include "platform/linux_core.h"
#include "platform/linux_paths.h"
#include "support/test_core.h"

namespace zelt::testing_files {

namespace fs = std::filesystem;

class RecordingOpener : public platform::FileOpener {
 public:
  struct Opened {
    fs::path file;
    std::string extension;  // empty: a folder
  };
  void open(const fs::path& file, std::string_view extension) override {
    std::lock_guard lock(mutex_);
    opened_.push_back({file, std::string(extension)});
    if (!fail_with.empty()) throw std::runtime_error(fail_with);
  }
  void open_folder(const fs::path& folder) override {
    std::lock_guard lock(mutex_);
    opened_.push_back({folder, ""});
    if (!fail_with.empty()) throw std::runtime_error(fail_with);
  }
  std::vector<Opened> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  std::string fail_with;

 private:
  mutable std::mutex mutex_;
  std::vector<Opened> opened_;
};

struct FilesCore {
  FilesCore() {
    CoreDeps deps;
    deps.paths = std::make_shared<platform::FixedAppPaths>(t.data_dir);
    deps.clock = t.clock;
    deps.events = t.events;
    deps.computer_name = t.computer_name;
    deps.opener = opener;
    t.core = std::make_unique<Core>(platform::with_linux_seams(std::move(deps)));
    t.core->log().add_sink(t.log);
    t.core->log().set_level(LogLevel::Debug);
    create_dirs(t.data_dir);
  }

  Answer call(std::string_view name, const Json& args) { return t.call(name, dump_compact(Json{{"args", args}})); }
  // The rejection text of a failed call.
  std::string refusal(std::string_view name, const Json& args) {
    Answer a = call(name, args);
    EXPECT_FALSE(a.ok) << dump_compact(a.value);
    return a.value.is_string() ? a.value.get<std::string>() : dump_compact(a.value);
  }
  // Whether the debug line was logged under the file commands' target.
  bool logged(const std::string& message) const {
    for (const auto& line : t.log->lines())
      if (line.level == LogLevel::Debug && line.target == "zelt_desktop_lib::commands::files" &&
          line.message == message)
        return true;
    return false;
  }
  fs::path data() const { return t.data_dir; }

  testing::TestCore t;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

}  // namespace zelt::testing_files
