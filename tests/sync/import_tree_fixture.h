#pragma once
// A set-up database (the seeded personal space org-1) and an incoming tree
// folder to write sync files into, for the steps of an import.
#include <optional>
#include <string>

#include "core/db/slot.h"
#include "core/time.h"
#include "support/sync_tree.h"
#include "support/test_core.h"

namespace zelt::sync::testing_import {

// The team space records move into from the personal space.
inline constexpr const char* kTeam = "5f0c2a9e-1b7d-4c3e-9a11-0d2e3f4a5b6c";

// The clock of an import: 2026-03-01T09:00:00.000Z.
inline SystemTime fixed_time() { return SystemTime(std::chrono::milliseconds(1'772'355'600'000)); }

struct ImportDb {
  ImportDb() { t.setup(); }

  void sql(const std::string& text) {
    db::with_database(t->database(), [&](db::Connection& c) { c.exec_batch(text); });
  }
  std::optional<std::int64_t> query_int(const std::string& text) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(text); });
  }
  std::optional<std::string> query_text(const std::string& text) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_text(text); });
  }
  template <class F>
  auto run(F&& f) {
    return db::with_database(t->database(), std::forward<F>(f));
  }
  // Writes one file of the incoming tree.
  void tree_file(const std::string& rel, const std::string& bytes) { tree.put(rel, bytes); }

  zelt::testing::TestCore t;
  zelt::testing::SyncTreeBuilder tree;
};

}  // namespace zelt::sync::testing_import
