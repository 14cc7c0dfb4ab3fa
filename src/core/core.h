#pragma once
// The process: its configuration, its seams to the machine, the database slot,
// the worker pools and every piece of process-wide state. Production makes one;
// each test makes its own (two stand for two computers).
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>

#include "core/config.h"
#include "core/hidden_windows.h"
#include "core/http_client.h"
#include "core/secret_store.h"
#include "core/seams.h"
#include "core/shutdown_signal.h"
#include "core/db/slot.h"
#include "core/json.h"
#include "core/json_node.h"
#include "core/log.h"
#include "core/worker_pool.h"

namespace zelt {

// The seams of a core. A missing clock is the system's and missing events are
// dropped; the others have no default here: `program::make_core` and the
// tests' core choose them.
struct CoreDeps {
  std::shared_ptr<platform::AppPaths> paths;
  std::shared_ptr<platform::Clock> clock;
  std::shared_ptr<platform::EventSink> events;
  std::shared_ptr<platform::ComputerNameSources> computer_name;
  std::shared_ptr<platform::HttpClient> http;
  std::shared_ptr<platform::FileOpener> opener;
  std::shared_ptr<platform::SecretStore> secrets;
  // None: this process has no hidden windows (no shell).
  std::shared_ptr<platform::HiddenWindows> windows;
  AppConfig config;
};

// What a command call carries: a JSON object of argument keys, or raw bytes.
struct Payload {
  std::variant<json::Node, std::string> body;
  static Payload from_node(json::Node n) { return Payload{std::move(n)}; }
  static Payload from_json(const Json& j) { return Payload{json::from_json(j)}; }
  static Payload from_bytes(std::string bytes) { return Payload{std::move(bytes)}; }
  bool is_bytes() const { return std::holds_alternative<std::string>(body); }
  const json::Node* node() const { return std::get_if<json::Node>(&body); }
};

// One answer: a value, or (ok = false) a JSON string with the error's text.
struct Answer {
  bool ok = false;
  Json value;
};

struct Call {
  std::string name;
  Payload payload;
  std::function<void(Answer)> respond;
};

class Core {
 public:
  explicit Core(CoreDeps deps);
  ~Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  const AppConfig& config() const { return deps_.config; }
  const platform::AppPaths& paths() const { return *deps_.paths; }
  const platform::Clock& clock() const { return *deps_.clock; }
  platform::EventSink& events() { return *deps_.events; }
  const platform::ComputerNameSources& computer_name() const { return *deps_.computer_name; }
  platform::HttpClient& http() { return *deps_.http; }
  platform::SecretStore& secrets() { return *deps_.secrets; }
  platform::FileOpener& file_opener() { return *deps_.opener; }
  platform::HiddenWindows& hidden_windows() { return *deps_.windows; }
  Logger& log() { return logger_; }
  db::DatabaseSlot& database() { return database_; }
  // Raised first thing when the core goes (and by the program on its way out):
  // long waits observe it, so no body keeps the end of the core waiting.
  ShutdownSignal& shutdown() { return shutdown_; }

  // Command bodies run here; `run_blocking` moves database and file work onto
  // the blocking pool and waits for it (in place when the caller is on that
  // pool already, as the SQL bridge's tasks are).
  WorkerPool& tasks() { return tasks_; }
  WorkerPool& blocking() { return blocking_; }
  template <class F>
  auto run_blocking(F&& f) -> decltype(f()) {
    return blocking_.run(std::forward<F>(f));
  }

  // Process-wide state of one type, made on first use and kept until the core ends.
  template <class T>
  T& state() {
    std::lock_guard lock(state_mutex_);
    auto& slot = states_[std::type_index(typeid(T))];
    if (!slot) slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
    return *static_cast<T*>(slot.get());
  }

 private:
  CoreDeps deps_;
  Logger logger_;
  db::DatabaseSlot database_;
  std::mutex state_mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  ShutdownSignal shutdown_;
  // Declared last: destroyed first, so running bodies finish while the rest lives.
  WorkerPool blocking_;
  WorkerPool tasks_;
};

// The application-data directory, or Other "Failed to get app data dir". Not created here.
std::filesystem::path resolve_app_data_dir(const Core& core);
// The current time as stored in records: "%Y-%m-%dT%H:%M:%S.mmmZ" in UTC.
std::string now_iso(const Core& core);

}  // namespace zelt
