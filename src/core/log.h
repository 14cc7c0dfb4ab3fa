#pragma once
// The process log: lines with a level and a module target, written to the sinks
// set-up registers (the rotating file in `logs`; tests add a capture).
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace zelt {

enum class LogLevel { Trace, Debug, Info, Warn, Error };
const char* level_name(LogLevel level);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(LogLevel level, std::string_view target, std::string_view message) = 0;
};

class Logger {
 public:
  void add_sink(std::shared_ptr<LogSink> sink);
  void set_level(LogLevel level) { level_ = level; }
  bool enabled(LogLevel level) const { return level >= level_; }
  void log(LogLevel level, std::string_view target, std::string_view message);

  template <class... A>
  void info(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    if (enabled(LogLevel::Info)) log(LogLevel::Info, target, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  void warn(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    if (enabled(LogLevel::Warn)) log(LogLevel::Warn, target, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  void error(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    if (enabled(LogLevel::Error)) log(LogLevel::Error, target, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  void debug(std::string_view target, fmt::format_string<A...> f, A&&... a) {
    if (enabled(LogLevel::Debug)) log(LogLevel::Debug, target, fmt::format(f, std::forward<A>(a)...));
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
  LogLevel level_ = LogLevel::Info;
};

// "zelt.log" in a folder; a file that would grow past `max_bytes` is renamed
// "zelt_<UTC date>_<time>.log" and a new one begun; old files are all kept.
class RotatingFileSink : public LogSink {
 public:
  RotatingFileSink(std::filesystem::path folder, std::string base_name, std::uint64_t max_bytes);
  ~RotatingFileSink() override;
  void write(LogLevel level, std::string_view target, std::string_view message) override;
  std::filesystem::path current_path() const;

 private:
  void open_current();
  void rotate();

  std::filesystem::path folder_;
  std::string base_name_;
  std::uint64_t max_bytes_;
  std::uint64_t size_ = 0;
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
};

// Keeps every line in memory (tests, and diagnostics of a run without a file).
class CaptureSink : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string target;
    std::string message;
  };
  void write(LogLevel level, std::string_view target, std::string_view message) override;
  std::vector<Line> lines() const;
  bool contains(LogLevel level, std::string_view message) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// One log line as the file holds it.
std::string format_log_line(LogLevel level, std::string_view target, std::string_view message);

}  // namespace zelt
