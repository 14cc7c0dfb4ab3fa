/*
 * Adds a rotating file sink to the core's log, behind a filter that drops lower levels. The flag
 * that stops a second registration lives in the core's own state, so each core has its own.
 */
#include "seed/log_file.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/error.h"
#include "core/files.h"

namespace zelt {

namespace {

constexpr std::uint64_t kMaxLogFileBytes = 5'000'000;

// Debug and trace lines never reach the file, whatever the logger lets through.
class InfoAndAbove : public LogSink {
 public:
  explicit InfoAndAbove(std::shared_ptr<LogSink> inner) : inner_(std::move(inner)) {}
  void write(LogLevel level, std::string_view target, std::string_view message) override {
    // Relies on LogLevel being ordered by rising severity.
    if (level >= LogLevel::Info) inner_->write(level, target, message);
  }

 private:
  std::shared_ptr<LogSink> inner_;
};

struct LogFileState {
  bool registered = false;
};

void report_unavailable(const std::string& reason) {
  // Goes to standard error, since the log may have no other place to show it.
  std::fprintf(stderr, "log file unavailable, running without one: %s\n", reason.c_str());
  std::fflush(stderr);
}

}  // namespace

void register_log_file(Core& core, const std::filesystem::path& data_dir) {
  auto& state = core.state<LogFileState>();
  if (state.registered) return;
  const auto folder = data_dir / "logs";
  try {
    create_dirs(folder);
    auto file = std::make_shared<RotatingFileSink>(folder, "zelt", kMaxLogFileBytes);
    core.log().add_sink(std::make_shared<InfoAndAbove>(std::move(file)));
    // Set last, so that after a failure a later call tries again.
    state.registered = true;
  } catch (const AppError& e) {
    report_unavailable(e.message());
  } catch (const std::exception& e) {
    report_unavailable(e.what());
  }
}

}  // namespace zelt
