// Moving a machine with 5,000 knowledge nodes (in 10 manuals), 10,000 links
// (2,000 of them to nodes that stay) and 500 cases out of a personal space of
// 100,000 nodes into a team space, against the naive path: the same rows found
// by the same rules, then recorded and moved one row at a time. Both run in a
// transaction that is rolled back untimed, so each run starts from the same
// space; rows/s counts the rows moved and the links cut.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "core/db/slot.h"
#include "support/test_core.h"
#include "sync/space/share/machine_move.h"

namespace zelt {
namespace {

constexpr const char* kTeam = "7d2c1b0a-9e8f-4d6c-b5a4-3f2e1d0c9b8a";
constexpr const char* kNow = "2026-03-01T09:00:00.000Z";
constexpr int kAllNodes = 100000;
constexpr int kMachineNodes = 5000;
constexpr int kManuals = 10;
constexpr int kLinks = 10000;
constexpr int kCrossingLinks = 2000;
constexpr int kCases = 500;

struct BenchSpaces {
  BenchSpaces() {
    t.setup();
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      conn.run("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Fab', ?1, 'team')", {db::Value(kTeam)});
      conn.exec_batch(
          "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, created_at) VALUES "
          "('r-press', 'org-1', 'press', 'Press', '2026-01-01'), "
          "('r-lathe', 'org-1', 'lathe', 'Lathe', '2026-01-01');");
      auto doc = conn.prepare(
          "INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
          "equipment_key, uploaded_by, created_at) VALUES (?1, 'org-1', ?1, ?1, 'application/pdf', ?1, 1, ?2, "
          "'user-1', '2026-01-01')");
      for (int i = 0; i < 2 * kManuals; ++i) {
        doc.reset();
        doc.bind_all({db::Value("d" + std::to_string(i)), db::Value(i < kManuals ? "press" : "lathe")});
        doc.step();
      }
      // The press's nodes are n0 … n4999, in its manuals; the rest are the lathe's.
      auto node = conn.prepare(
          "INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, created_at) VALUES "
          "(?1, 'org-1', ?2, 'fact', ?1, 'Part of the machine.', '2026-01-01')");
      for (int i = 0; i < kAllNodes; ++i) {
        node.reset();
        const int manual = i < kMachineNodes ? i % kManuals : kManuals + i % kManuals;
        node.bind_all({db::Value("n" + std::to_string(i)), db::Value("d" + std::to_string(manual))});
        node.step();
      }
      auto link = conn.prepare(
          "INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES (?1, ?2, ?3, 'related')");
      for (int i = 0; i < kLinks; ++i) {
        link.reset();
        const int target = i < kCrossingLinks ? kMachineNodes + i : (i + 1 + i / kMachineNodes) % kMachineNodes;
        link.bind_all({db::Value("l" + std::to_string(i)), db::Value("n" + std::to_string(i % kMachineNodes)),
                       db::Value("n" + std::to_string(target))});
        link.step();
      }
      auto inv = conn.prepare(
          "INSERT INTO investigations (id, org_id, title, header, created_by, created_at) VALUES "
          "(?1, 'org-1', ?1, ?2, 'user-1', '2026-01-01')");
      for (int i = 0; i < 2 * kCases; ++i) {
        inv.reset();
        inv.bind_all({db::Value("c" + std::to_string(i)),
                      db::Value(i < kCases ? R"({"equipment_key":"Press"})" : R"({"equipment_key":"lathe"})")});
        inv.step();
      }
      tx.commit();
    });
  }

  testing::TestCore t;
};

BenchSpaces& bench_spaces() {
  static BenchSpaces spaces;
  return spaces;
}

// Runs `move` in a transaction that is rolled back outside the timing.
template <class F>
void run_rolled_back(benchmark::State& state, F&& move) {
  auto& spaces = bench_spaces();
  std::int64_t rows = 0;
  for (auto _ : state) {
    db::with_database(spaces.t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      rows = move(conn);
      state.PauseTiming();
    });
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["rows/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * rows), benchmark::Counter::kIsRate);
}

void BM_MoveMachineToSpace(benchmark::State& state) {
  run_rolled_back(state, [](db::Connection& conn) {
    std::set<std::string> moved_keys;
    const auto links_before = *conn.query_int("SELECT count(*) FROM kb_links");
    const auto moved = sync::move_machine_to_space(conn, {"org-1", kTeam, "press", kNow, "m-bench", kNow}, moved_keys);
    return static_cast<std::int64_t>(moved) + links_before - *conn.query_int("SELECT count(*) FROM kb_links");
  });
}
BENCHMARK(BM_MoveMachineToSpace)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the rows found by the same rules, each then recorded in
// sync_moves and moved by a statement of its own, and each crossing link
// deleted by its own statement.
void BM_RowByRowMove(benchmark::State& state) {
  run_rolled_back(state, [](db::Connection& conn) {
    struct Found {
      const char* table;
      std::vector<std::string> ids;
    };
    const auto ids_of = [&](const std::string& sql) {
      std::vector<std::string> ids;
      conn.for_each(sql, {}, [&](db::Statement& s) { ids.push_back(s.text(0)); });
      return ids;
    };
    std::vector<Found> found;
    for (const char* table : {"equipment_registry", "spine_slots", "spine_ops_log", "knowledge_indexes",
                              "system_indexes", "teaching_events", "kb_documents"})
      found.push_back({table, ids_of(fmt::format("SELECT id FROM {} WHERE org_id = 'org-1' AND equipment_key = 'press'",
                                                 table))});
    found.push_back({"kb_nodes", ids_of("SELECT id FROM kb_nodes WHERE document_id IN (SELECT id FROM kb_documents "
                                        "WHERE org_id = 'org-1' AND equipment_key = 'press')")});
    found.push_back({"investigations",
                     ids_of("SELECT id FROM investigations WHERE org_id = 'org-1' AND "
                            "lower(json_extract(header, '$.equipment_key')) = 'press'")});
    const std::set<std::string> nodes(found[7].ids.begin(), found[7].ids.end());
    std::int64_t rows = 0;
    std::vector<std::string> crossing;
    conn.for_each("SELECT id, source_node_id, target_node_id FROM kb_links", {}, [&](db::Statement& s) {
      if (nodes.contains(s.text(1)) != nodes.contains(s.text(2))) crossing.push_back(s.text(0));
    });
    for (const auto& id : crossing) rows += conn.run("DELETE FROM kb_links WHERE id = ?1", {db::Value(id)});
    for (const auto& [table, ids] : found) {
      const auto update = fmt::format("UPDATE {} SET org_id = ?1 WHERE id = ?2", table);
      for (const auto& id : ids) {
        conn.run(
            "INSERT OR REPLACE INTO sync_moves (table_name, record_id, from_space, to_space, space_name, role, "
            "moved_at, machine_id) VALUES (?1, ?2, 'org-1', ?3, 'Fab', 'member', ?4, 'm-bench')",
            {db::Value(table), db::Value(id), db::Value(kTeam), db::Value(kNow)});
        rows += conn.run(update, {db::Value(kTeam), db::Value(id)});
      }
    }
    return rows;
  });
}
BENCHMARK(BM_RowByRowMove)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
