// Purging a team space of 10,000 nodes and 20,000 links without sync traces
// while another team space keeps 50,000 tombstones, against the naive path: the
// same rows deleted in one transaction by the same statements, traces left.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "core/db/connection.h"
#include "support/test_core.h"
#include "sync/tables/synced_tables.h"
#include "sync/purge/space_purge.h"

namespace zelt {
namespace {

constexpr const char* kPurgedTeam = "3a4b5c6d-7e8f-4a0b-9c1d-2e3f4a5b6c7d";
constexpr const char* kOther = "9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a";
constexpr int kPurgedNodes = 10000;
constexpr int kPurgedLinks = 20000;
constexpr int kOtherTombstones = 50000;

// The database both benchmarks work on. The constructor fills it once and keeps a copy of the
// nodes and links in two bench tables; refill restores the rows from that copy before each run,
// because each run deletes them.
struct SpacesToPurge {
  SpacesToPurge() {
    t.setup();
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      conn.run("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'T', 't', 'team'), (?2, 'O', 'o', 'team')",
               {db::Value(kPurgedTeam), db::Value(kOther)});
      auto node = conn.prepare(
          "INSERT INTO kb_nodes (id, org_id, node_type, title, content) VALUES (?1, ?2, 'fact', ?1, 'Pump part.')");
      for (int i = 0; i < kPurgedNodes; ++i) {
        node.reset();
        node.bind_all({db::Value("n" + std::to_string(i)), db::Value(kPurgedTeam)});
        node.step();
      }
      auto link = conn.prepare(
          "INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES (?1, ?2, ?3, 'related')");
      for (int i = 0; i < kPurgedLinks; ++i) {
        link.reset();
        // Links each node to the next one and the one after it, wrapping at the end. Link 0 goes
        // from n0 to n1, link 10000 from n0 to n2, and link 9999 from n9999 to n0. No link points
        // at its own node and no pair occurs twice.
        link.bind_all({db::Value("l" + std::to_string(i)), db::Value("n" + std::to_string(i % kPurgedNodes)),
                       db::Value("n" + std::to_string((i / kPurgedNodes + 1 + i) % kPurgedNodes))});
        link.step();
      }
      // Half the other space's tombstones carry its id, half are claimed through its seen marks.
      auto tomb = conn.prepare(
          "INSERT INTO sync_tombstones (table_name, record_id, deleted_at, space_id) VALUES (?1, ?2, "
          "'2026-01-01T00:00:00.000Z', ?3)");
      auto seen = conn.prepare(
          "INSERT INTO sync_seen (table_name, record_id, ts, space_id) VALUES (?1, ?2, '2026-01-01T00:00:00.000Z', "
          "?3)");
      for (int i = 0; i < kOtherTombstones; ++i) {
        // One in five stands for a link, which makes 10,000 links and 40,000 nodes.
        const auto table = i % 5 == 0 ? "kb_links" : "kb_nodes";
        const auto id = "gone-" + std::to_string(i);
        tomb.reset();
        // Odd rows carry the space id. Even rows have a null there, so the sync_seen row written
        // below, with the same table and record id, is what ties them to the other space.
        tomb.bind_all({db::Value(table), db::Value(id), i % 2 ? db::Value(kOther) : db::Value()});
        tomb.step();
        if (i % 2 == 0) {
          seen.reset();
          seen.bind_all({db::Value(table), db::Value(id), db::Value(kOther)});
          seen.step();
        }
      }
      // Must follow the inserts, as it copies the rows as they are now. Tables made this way have
      // the columns in the same order but none of the triggers or indexes, so refill can copy back
      // with SELECT *.
      conn.exec_batch(
          "CREATE TABLE bench_nodes AS SELECT * FROM kb_nodes; CREATE TABLE bench_links AS SELECT * FROM kb_links;");
      tx.commit();
    });
  }

  // Puts the team space's rows back and takes away what the last run left.
  void refill() {
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      // Links name nodes, so they are deleted first and put back last. The tombstones are cleared
      // after the deletes because those deletes can leave traces too. The prefix 'gone-' spares
      // the other space's 50,000 tombstones, while ids such as n12 or l7 don't match it and go.
      conn.exec_batch(
          "DELETE FROM kb_links; DELETE FROM kb_nodes; "
          "INSERT INTO kb_nodes SELECT * FROM bench_nodes; INSERT INTO kb_links SELECT * FROM bench_links; "
          "DELETE FROM sync_tombstones WHERE record_id NOT LIKE 'gone-%'; DELETE FROM deleted_records;");
      tx.commit();
    });
  }

  testing::TestCore t;
};

SpacesToPurge& spaces_to_purge() {
  // Built on the first call and then shared. Both benchmarks call this before their loop, so the
  // filling is never timed.
  static SpacesToPurge spaces;
  return spaces;
}

void count_rows(benchmark::State& state) {
  // Each iteration counts as 30,000 rows, the number refill puts back. A change to what the
  // constructor inserts has to keep the two constants true.
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kPurgedNodes + kPurgedLinks),
                                                benchmark::Counter::kIsRate);
}

void BM_PurgeSpaceRows(benchmark::State& state) {
  auto& spaces = spaces_to_purge();
  for (auto _ : state) {
    // Without a refill, the second iteration would find nothing left to delete and the rate would
    // be meaningless. It's paused because it writes as many rows as the run removes.
    state.PauseTiming();
    spaces.refill();
    state.ResumeTiming();
    auto counts = db::with_database(spaces.t->database(), [&](db::Connection& conn) {
      return sync::purge_space_rows(conn, kPurgedTeam, spaces.t.data_dir);
    });
    benchmark::DoNotOptimize(counts);
  }
  count_rows(state);
}
// Rates use wall time, so waiting for the disk counts, which CPU time would leave out.
BENCHMARK(BM_PurgeSpaceRows)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: one transaction of the same per-table deletes, the triggers'
// traces left in place.
void BM_PlainDeleteOfTheSameRows(benchmark::State& state) {
  auto& spaces = spaces_to_purge();
  for (auto _ : state) {
    state.PauseTiming();
    spaces.refill();
    state.ResumeTiming();
    db::with_database(spaces.t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      // Walks the table list backwards, so rows of a later table go before those of the tables
      // listed ahead of it. Each filter takes the space id as its one parameter.
      for (auto it = sync::synced_tables().rbegin(); it != sync::synced_tables().rend(); ++it)
        conn.run(fmt::format("DELETE FROM {} WHERE {}", it->table, it->space_filter()), {db::Value(kPurgedTeam)});
      tx.commit();
    });
  }
  count_rows(state);
}
BENCHMARK(BM_PlainDeleteOfTheSameRows)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
