// The system prompt of a turn over the real SQLite schema, for a space with
// 50 documents, 3 machines with their indexes and 10,000 knowledge nodes:
// built from nothing (every cache emptied) and built again from the prompt
// blocks' cache. The baseline reads the same rows with one plain query each.
import { bench, describe } from "vitest";

import { buildSystemPrompt } from "../src/assistant/chat/prompt/buildSystemPrompt";
import { PROMPT_BLOCK_CACHE } from "../src/assistant/chat/prompt/promptBlockCache";
import { seedMachine } from "../src/assistant/chat/testing/chatBench";
import { clearQueryCache, invalidateCoverageMap } from "../src/foundation/data";
import { addMe, ME, signIn } from "../src/test/fixtures";
import { installSqlBridge } from "../src/test/nativeDb";

const { db } = installSqlBridge();
addMe(db);
signIn();
clearQueryCache();

const MACHINES = ["bw300", "px9", "eb5"];
const words = "chamber vacuum seal pump stage encoder beam gun aperture chiller valve gauge interlock";
for (const key of MACHINES) {
  const areas: [string, string, string][] = Array.from({ length: 8 }, (_, i) => [`area-${i}`, `Area ${i} of ${key}`, `${words} `.repeat(40)]);
  seedMachine(db, key, key.toUpperCase(), `## Subsystems\n${`- ${words}\n`.repeat(60)}`, areas);
}
const insertDocument = db.prepare(
  "INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, uploaded_by, equipment_key, doc_kind, page_count, deep_read_ranges, extraction_state) " +
    "VALUES (?, ?, ?, ?, 'application/pdf', ?, 1, ?, ?, 'manual', 200, '[[1,40],[90,120]]', 'partial')",
);
const insertNode = db.prepare(
  "INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content, source_page_start, source_page_end) VALUES (?, ?, ?, 'component', ?, ?, 3, 4)",
);
db.transaction(() => {
  for (let d = 0; d < 50; d++) {
    insertDocument.run(`d${d}`, ME, `doc${d}.pdf`, `Manual ${d}.pdf`, `/docs/d${d}.pdf`, ME, MACHINES[d % 3]);
  }
  for (let n = 0; n < 10_000; n++) insertNode.run(`n${n}`, ME, `d${n % 50}`, `Node ${n}`, `${words} ${n}`);
})();

const input = { orgId: ME, mentionText: "", rememberedMachine: "px9", framePins: "" };

describe("buildSystemPrompt, 50 documents, 3 machines, 10,000 nodes", () => {
  bench("first build (every cache emptied)", async () => {
    PROMPT_BLOCK_CACHE.clear();
    invalidateCoverageMap();
    await buildSystemPrompt(input);
  });
  bench("cached build", async () => {
    await buildSystemPrompt(input);
  });
  bench("baseline: the same rows, one plain query each", () => {
    db.prepare("SELECT * FROM kb_documents WHERE org_id = ?").all(ME);
    db.prepare("SELECT document_id, count(*) FROM kb_nodes WHERE org_id = ? GROUP BY document_id").all(ME);
    db.prepare("SELECT * FROM knowledge_indexes WHERE org_id = ?").all(ME);
  });
});
