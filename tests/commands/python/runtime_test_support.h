#pragma once
// Shared by the runtime install tests: a core whose runtime is published by a
// loopback server, and the wait for the end of an install task.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "commands/python/runtime_status.h"
#include "support/python_runtime_fixtures.h"
#include "support/test_core.h"

namespace zelt::testing {

// A server publishing `runtime` and a core whose download base and pins are its.
struct RuntimeOnServer {
  explicit RuntimeOnServer(PublishedRuntime published, std::filesystem::path resources = {})
      : runtime(std::move(published)) {
    publish(server, runtime);
    AppConfig config;
    config.python = runtime_config(server, runtime);
    config.python.resource_dir = std::move(resources);
    t = std::make_unique<TestCore>(std::move(config));
  }
  std::filesystem::path runtime_dir() const { return t->data_dir / "pyodide" / "314.0.7"; }
  std::string path_of(const std::string& name) const { return std::string(kRuntimePath) + name; }
  Json status() { return python::build_runtime_status(**t); }
  // The recorded "python-runtime" events' payloads.
  std::vector<Json> runtime_events() const {
    std::vector<Json> out;
    for (const auto& e : t->events->events_named("python-runtime")) out.push_back(e.payload);
    return out;
  }
  // Waits for the one event that ends an install task (the only one with
  // installing false) and answers it.
  Json wait_for_install_end() {
    for (int i = 0; i < 60'000; ++i) {
      for (const Json& e : runtime_events())
        if (!e["installing"].get<bool>()) return e;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the install task did not end";
    return nullptr;
  }

  TestHttpServer server;
  PublishedRuntime runtime;
  std::unique_ptr<TestCore> t;
};

}  // namespace zelt::testing
