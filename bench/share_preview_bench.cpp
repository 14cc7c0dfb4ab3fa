// The share dialog's preview of a family of three machines (press, its child
// press-feed and grandchild press-roller) with 10,000 knowledge nodes in 15
// manuals, 20,000 links (4,000 of them to nodes that stay), 500 cases and
// subsystem slots, in a personal space of 100,000 nodes; it runs each time the
// user opens the dialog. Against the naive path: the space's manuals, nodes,
// links and cases read into the program and tested there one by one.
#include <benchmark/benchmark.h>

#include <set>
#include <string>

#include "core/db/connection.h"
#include "core/db/slot.h"
#include "core/json.h"
#include "core/utf8_text.h"
#include "support/test_core.h"
#include "sync/space/share/share_preview.h"

namespace zelt {
namespace {

// Times one preview call against a hand-written count over the same rows. Both benchmarks take
// their database from one static fixture, seeded at its first use, so the seeding stays outside
// the timed loops. Index arithmetic does the seeding: a row's number decides its machine, manual,
// slot or link target, which makes the expected counts known in advance. Each benchmark publishes
// its last node total as the counter nodes, where the two results can be compared.
constexpr const char* kReceivingTeam = "6e1d2c3b-4a59-4867-9f8e-7d6c5b4a3f2e";
constexpr int kSpaceNodes = 100000;
constexpr int kFamilyNodes = 10000;
constexpr int kManualsPerMachine = 5;
constexpr int kFamilyLinks = 20000;
constexpr int kLinksLeavingFamily = 4000;
constexpr int kFamilyCases = 500;
// The order counts: the seeding hands out manuals d0 to d14 by position here. The keys must also
// match the parent chain in equipment_registry, since the baseline takes the family from this
// array.
const char* const kFamily[] = {"press", "press-feed", "press-roller"};
const char* const kOthers[] = {"lathe", "mill", "saw"};

struct PreviewSpace {
  PreviewSpace() {
    t.setup();
    db::with_database(t->database(), [&](db::Connection& conn) {
      db::Transaction tx(conn);
      conn.run("INSERT INTO organizations (id, name, slug, kind) VALUES (?1, 'Fab', ?1, 'team')",
               {db::Value(kReceivingTeam)});
      conn.run("INSERT INTO space_members (space_id, user_id, role, status) VALUES (?1, 'org-1', 'member', 'active')",
               {db::Value(kReceivingTeam)});
      conn.exec_batch(
          "INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, parent_key) VALUES "
          "('r-press', 'org-1', 'press', 'Press', NULL), ('r-feed', 'org-1', 'press-feed', 'Feed', 'press'), "
          "('r-roller', 'org-1', 'press-roller', 'Roller', 'press-feed'), ('r-lathe', 'org-1', 'lathe', 'Lathe', "
          "NULL), ('r-mill', 'org-1', 'mill', 'Mill', NULL), ('r-saw', 'org-1', 'saw', 'Saw', NULL);");
      auto slot = conn.prepare(
          "INSERT INTO spine_slots (id, org_id, equipment_key, title, kind, origin) VALUES "
          "(?1, 'org-1', ?2, ?1, 'subsystem', 'user')");
      auto doc = conn.prepare(
          "INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
          "equipment_key, uploaded_by) VALUES (?1, 'org-1', ?1, ?1, 'application/pdf', ?1, 1, ?2, 'user-1')");
      for (int m = 0; m < 6; ++m) {
        const char* key = m < 3 ? kFamily[m] : kOthers[m - 3];
        for (int i = 0; i < kManualsPerMachine; ++i) {
          // Manual and slot share one running number: m = 4 and i = 2 give 22, so d22 and s22 both
          // belong to mill. Numbers 0 to 14 are the family's.
          const auto n = std::to_string(m * kManualsPerMachine + i);
          doc.reset();
          doc.bind_all({db::Value("d" + n), db::Value(key)});
          doc.step();
          slot.reset();
          slot.bind_all({db::Value("s" + n), db::Value(key)});
          slot.step();
        }
      }
      // n0 … n9999 are the family's, spread over its 15 manuals; every tenth
      // node that stays is filed in one of the family's slots.
      auto node = conn.prepare(
          "INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, spine_slot_id) VALUES "
          "(?1, 'org-1', ?2, ?3, ?1, 'Part of the machine.', ?4)");
      // Also the number of the family's slots, as each manual has a slot of the same number; the
      // slot choice below relies on that.
      constexpr int kFamilyManuals = 3 * kManualsPerMachine;
      for (int i = 0; i < kSpaceNodes; ++i) {
        node.reset();
        const bool family = i < kFamilyNodes;
        // Node 9999 goes to d9 (9999 % 15), node 10007 to d17 (15 + 2).
        const int manual = family ? i % kFamilyManuals : kFamilyManuals + i % kFamilyManuals;
        // Of the family's nodes 200 are expert statements. Of the others 9,000 carry a family
        // slot; their numbers are multiples of 10, so the remainder is 0, 5 or 10 and names one
        // slot of each family machine: s0, s5 or s10.
        node.bind_all({db::Value("n" + std::to_string(i)), db::Value("d" + std::to_string(manual)),
                       db::Value(family && i % 50 == 0 ? "expert_statement" : "fact"),
                       !family && i % 10 == 0 ? db::Value("s" + std::to_string(i % kFamilyManuals)) : db::Value()});
        node.step();
      }
      auto link = conn.prepare(
          "INSERT INTO kb_links (id, source_node_id, target_node_id, link_type) VALUES (?1, ?2, ?3, 'related')");
      for (int i = 0; i < kFamilyLinks; ++i) {
        link.reset();
        const int source = i % kFamilyNodes;
        // The links that leave reach from n10000 to n37993, which must stay below kSpaceNodes. The
        // rest join a node to the next one in the first pass (l4000 is n4000 to n4001) and to the
        // second next in the other (l10000 is n0 to n2), so no pair repeats; the remainder wraps
        // l19999 from n9999 to n1.
        const int target =
            i < kLinksLeavingFamily ? kFamilyNodes + i * 7 : (source + 1 + i / kFamilyNodes) % kFamilyNodes;
        link.bind_all({db::Value("l" + std::to_string(i)), db::Value("n" + std::to_string(source)),
                       db::Value("n" + std::to_string(target))});
        link.step();
      }
      auto inv = conn.prepare(
          "INSERT INTO investigations (id, org_id, title, header, created_by) VALUES "
          "(?1, 'org-1', ?1, ?2, 'user-1')");
      for (int i = 0; i < 2 * kFamilyCases; ++i) {
        inv.reset();
        const std::string key = i < kFamilyCases ? kFamily[i % 3] : kOthers[i % 3];
        inv.bind_all({db::Value("c" + std::to_string(i)), db::Value(R"({"equipment_key":")" + key + "\"}")});
        inv.step();
      }
      tx.commit();
    });
  }

  testing::TestCore t;
};

PreviewSpace& preview_space() {
  static PreviewSpace space;
  return space;
}

void BM_SharePreview(benchmark::State& state) {
  auto& space = preview_space();
  std::int64_t nodes = 0;
  for (auto _ : state) {
    const auto preview = db::with_database(space.t->database(), [](db::Connection& conn) {
      // Asks for the middle machine, so covering the family means going up to press as well as
      // down to press-roller.
      return sync::preview_machine_share(conn, "org-1", "press-feed", std::string(kReceivingTeam));
    });
    nodes = preview.nodes;
    benchmark::DoNotOptimize(preview.links_removed);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_SharePreview)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the family's keys known in advance, every manual, node, slot,
// link and case of the space read out and counted in the program.
void BM_NaivePreview(benchmark::State& state) {
  auto& space = preview_space();
  std::int64_t nodes = 0;
  for (auto _ : state) {
    db::with_database(space.t->database(), [&](db::Connection& conn) {
      const std::set<std::string> keys(std::begin(kFamily), std::end(kFamily));
      // Filled in this order because each step needs the one before: manuals and slots decide
      // which nodes move, and the moving nodes decide which links cross.
      std::set<std::string> docs, slots, moving;
      conn.for_each("SELECT id, equipment_key FROM kb_documents WHERE org_id = 'org-1'", {}, [&](db::Statement& s) {
        if (keys.contains(s.text(1))) docs.insert(s.text(0));
      });
      conn.for_each("SELECT id, equipment_key FROM spine_slots WHERE org_id = 'org-1'", {}, [&](db::Statement& s) {
        if (keys.contains(s.text(1))) slots.insert(s.text(0));
      });
      std::int64_t statements = 0, unfiled = 0;
      conn.for_each("SELECT id, document_id, node_type, spine_slot_id FROM kb_nodes "
                    "WHERE org_id = 'org-1' OR org_id IS NULL",
                    {}, [&](db::Statement& s) {
                      // The manual outweighs the slot: a node whose document is outside the family
                      // stays even if its slot is the family's, and is counted as unfiled. Only a
                      // node without a document can move by its slot.
                      const bool moves = docs.contains(s.text(1)) || (s.is_null(1) && slots.contains(s.text(3)));
                      if (moves) {
                        moving.insert(s.text(0));
                        statements += s.text(2) == "expert_statement";
                      } else {
                        unfiled += slots.contains(s.text(3));
                      }
                    });
      std::int64_t crossing = 0, cases = 0;
      conn.for_each("SELECT source_node_id, target_node_id FROM kb_links", {}, [&](db::Statement& s) {
        // Unequal answers mean that exactly one end moves; a link with both ends moving or both
        // staying adds nothing.
        crossing += moving.contains(s.text(0)) != moving.contains(s.text(1));
      });
      conn.for_each("SELECT header FROM investigations WHERE org_id = 'org-1'", {}, [&](db::Statement& s) {
        // With exceptions turned off, broken JSON yields a value that is not an object and the
        // case is passed over; a missing key falls back to null and fails the string test.
        const auto header = Json::parse(s.text(0), nullptr, false);
        if (header.is_object() && header.value("equipment_key", Json()).is_string())
          cases += keys.contains(ascii_lower(header["equipment_key"].get<std::string>()));
      });
      nodes = static_cast<std::int64_t>(moving.size());
      // The sum has no meaning of its own; it keeps the compiler from dropping the work behind the
      // four counts.
      benchmark::DoNotOptimize(statements + unfiled + crossing + cases);
    });
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_NaivePreview)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelt
