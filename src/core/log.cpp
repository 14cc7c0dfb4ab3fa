/*
 * Hands log lines to the registered sinks, and implements one sink that appends to a file and one
 * that keeps lines in memory. Logger filters by level and calls the sinks outside its lock, so
 * both guard their own state with a mutex. The file sink formats a line, rotates if it would not
 * fit, then writes and flushes it.
 */
#include "core/log.h"

#include <chrono>
#include <ctime>

#include "core/time.h"

namespace zelt {

const char* level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Trace: return "TRACE";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::Info: return "INFO";
    case LogLevel::Warn: return "WARN";
    case LogLevel::Error: return "ERROR";
  }
  return "INFO";
}

void Logger::add_sink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

void Logger::log(LogLevel level, std::string_view target, std::string_view message) {
  if (!enabled(level)) return;
  std::vector<std::shared_ptr<LogSink>> sinks;
  {
    // The list is copied so that a slow sink does not hold up add_sink or other threads that log.
    std::lock_guard lock(mutex_);
    sinks = sinks_;
  }
  for (auto& s : sinks) s->write(level, target, message);
}

std::string format_log_line(LogLevel level, std::string_view target, std::string_view message) {
  return fmt::format("[{}][{}][{}] {}\n", format_iso_millis(std::chrono::system_clock::now()), level_name(level),
                     target, message);
}

RotatingFileSink::RotatingFileSink(std::filesystem::path folder, std::string base_name, std::uint64_t max_bytes)
    : folder_(std::move(folder)), base_name_(std::move(base_name)), max_bytes_(max_bytes) {
  open_current();
}

RotatingFileSink::~RotatingFileSink() {
  if (file_) std::fclose(file_);
}

std::filesystem::path RotatingFileSink::current_path() const { return folder_ / (base_name_ + ".log"); }

void RotatingFileSink::open_current() {
  // Append mode keeps what the file already holds, and its size then counts towards the limit.
  file_ = std::fopen(current_path().c_str(), "ab");
  if (!file_) throw std::runtime_error("cannot open log file " + current_path().string());
  std::error_code ec;
  size_ = std::filesystem::file_size(current_path(), ec);
  if (ec) size_ = 0;
}

void RotatingFileSink::rotate() {
  std::fclose(file_);
  // Cleared before reopening: if open_current throws, the destructor does not close the handle
  // twice and later writes return early.
  file_ = nullptr;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  std::string stamp = fmt::format("{:04}-{:02}-{:02}_{:02}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1,
                                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::filesystem::path target = folder_ / (base_name_ + "_" + stamp + ".log");
  // Two rotations within one second must not overwrite each other.
  for (int n = 1; std::filesystem::exists(target); ++n)
    target = folder_ / (base_name_ + "_" + stamp + "_" + std::to_string(n) + ".log");
  std::error_code ec;
  // If the rename fails, open_current goes on appending to the same file.
  std::filesystem::rename(current_path(), target, ec);
  open_current();
}

void RotatingFileSink::write(LogLevel level, std::string_view target, std::string_view message) {
  std::string line = format_log_line(level, target, message);
  std::lock_guard lock(mutex_);
  if (!file_) return;
  // With a limit of 100, 80 bytes plus a line of 20 stay together, while 81 plus 20 rotate first.
  // An empty file takes a line of any length.
  if (size_ > 0 && size_ + line.size() > max_bytes_) rotate();
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
  size_ += line.size();
}

void CaptureSink::write(LogLevel level, std::string_view target, std::string_view message) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(target), std::string(message)});
}

std::vector<CaptureSink::Line> CaptureSink::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool CaptureSink::contains(LogLevel level, std::string_view message) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.level == level && l.message == message) return true;
  return false;
}

}  // namespace zelt
