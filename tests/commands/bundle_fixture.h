#pragma once
// A computer for the bundle commands: a set-up data directory whose personal
// space org-1 is signed in, with helpers to fill it and to call the commands.
#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/files.h"
#include "support/test_core.h"
#include "sync/history/sync_log.h"

namespace zelt::testing_bundle {

namespace fs = std::filesystem;

inline std::string args_of(const Json& args) { return dump_compact(Json{{"args", args}}); }

// The keys of an answer's object in the order it gives them, for the tests
// that hold a report to its fields.
inline std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

struct Computer {
  explicit Computer(const std::string& name = "Lab Mac") {
    t.computer_name->pretty = name;
    t.setup();
    Answer signed_in = t.call("git_sync_set_context", args_of({{"org_id", "org-1"}}));
    if (!signed_in.ok) throw std::runtime_error(signed_in.value.dump());
  }

  void sql(const std::string& text, std::vector<db::Value> params = {}) {
    db::with_database(t->database(), [&](db::Connection& c) {
      if (params.empty())
        c.exec_batch(text);
      else
        c.run(text, params);
    });
  }
  std::optional<std::string> text(const std::string& query, std::vector<db::Value> params = {}) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_text(query, params); });
  }
  std::int64_t count(const std::string& query, std::vector<db::Value> params = {}) {
    return db::with_database(t->database(), [&](db::Connection& c) { return c.query_int(query, params).value_or(-1); });
  }
  std::vector<SyncLogEntry> history(const std::string& space = "org-1") {
    return db::with_database(t->database(), [&](db::Connection& c) { return list_sync_log(c, space, 100); });
  }

  // A knowledge node of the personal space, stamped with `at`.
  void node(const std::string& id, const std::string& title, const std::string& at) {
    sql("INSERT INTO kb_nodes (id, org_id, node_type, title, content, created_at, updated_at) "
        "VALUES (?1, 'org-1', 'fact', ?2, '', ?3, ?3) "
        "ON CONFLICT(id) DO UPDATE SET title = excluded.title, updated_at = excluded.updated_at",
        {db::Value(id), db::Value(title), db::Value(at)});
  }

  Answer export_to(const fs::path& dest, const std::string& space = "org-1") {
    return t.call("sync_export_bundle", args_of({{"org_id", space}, {"dest_path", dest.string()}}));
  }
  Answer import_from(const fs::path& source, const std::string& space = "org-1") {
    return t.call("sync_import_bundle", args_of({{"org_id", space}, {"src_path", source.string()}}));
  }

  zelt::testing::TestCore t;
};

}  // namespace zelt::testing_bundle
