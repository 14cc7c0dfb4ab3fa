// One machine's index from its first manual to its merge with a duplicate.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import type { FakeOwnModel } from "../../model/testing/fakeOwnModel";
import { addMe, insertDocument, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { confirmEquipmentMerge, resolveEquipmentIdentity } from "../machines";
import { emitsFor, endScriptedReadingModel, failsFor, scriptedReadingModel } from "../testing/scriptedReadings";
import { ROOT_BUDGET_CHARS } from "./budgets";
import { renameMachine } from "./renameMachine";
import { getSystemIndex, listIndexRows } from "./systemIndexes";
import { updateSystemIndex } from "./updateSystemIndex";

let db: Database;
let model: FakeOwnModel;
beforeEach(() => {
  let bridge: FakeBridge;
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  bridge.on("versions_snapshot_record", () => true);
  model = scriptedReadingModel(bridge);
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const read = (key: string, docName: string, documentId: string) =>
  updateSystemIndex({
    orgId: ME,
    equipmentKey: key,
    documentId,
    docName,
    pageCount: 40,
    synth: { identity: { vendor: "Acme", model: "BW300" }, skim_summary: `${docName} summary` },
    sections: [{ title: "Vacuum", kind: "procedure", page_start: 1, page_end: 20 }],
  });

it("a machine's index grows within budget, survives a failed merge, shows its coverage, and follows a rename and a merge", async () => {
  const { equipmentKey: key } = await resolveEquipmentIdentity({ orgId: ME, proposedKey: "Acme BW300", displayName: "Acme BW300" });
  insertDocument(db, { id: "d1", original_name: "service.pdf", equipment_key: key, page_count: 40, deep_read_ranges: [[1, 20]], structure_map: { sections: [{ title: "Vacuum", page_start: 1, page_end: 20 }, { title: "RF", page_start: 21, page_end: 40 }] } });

  model.answer(
    emitsFor("index_merge", {
      index_md: `## Identity\nAcme BW300 etcher.\n## Specs\n${"s".repeat(5000)}\n## Lessons\n${"l".repeat(4000)}`,
      spill: [{ area_slug: "vacuum-pumps", title: "Vacuum pumps", content_md: "## Pump-down\n1e-6 mbar in 5 min" }],
    }),
  );
  await read(key, "service.pdf", "d1");
  let rows = await listIndexRows(ME, key);
  expect(rows.map((r) => r.index_key)).toEqual(["root", "area:overflow", "area:vacuum-pump"]);
  expect(rows[0]!.stored_md.length).toBeLessThanOrEqual(ROOT_BUDGET_CHARS);

  model.answer(failsFor("index_merge"));
  await expect(read(key, "datasheet.pdf", "d2")).rejects.toThrow();
  expect(db.prepare("SELECT pending_additions_md FROM knowledge_indexes WHERE equipment_key = ? AND index_key = 'root'").pluck().get(key)).toContain("datasheet.pdf");

  const root = (await getSystemIndex(ME, key))!;
  expect(root.content_md).toContain("- service.pdf: 20 of 40 pages read in depth; not yet read in full: RF (p.21-40).");

  expect(await renameMachine({ orgId: ME, equipmentKey: key, name: "Line 3 etcher" })).toEqual({ from: "Acme BW300", to: "Line 3 etcher" });
  const { equipmentKey: dup, possibleDuplicateOf } = await resolveEquipmentIdentity({ orgId: ME, proposedKey: "acmebw 300", displayName: "BW 300" });
  expect(possibleDuplicateOf?.key).toBe(key);
  model.answer(emitsFor("index_merge", { index_md: "## Identity\nBW 300", spill: [{ area_slug: "RF", title: "RF", content_md: "13.56 MHz" }] }));
  await read(dup, "rf.pdf", "d3");

  await confirmEquipmentMerge({ orgId: ME, duplicateKey: dup, canonicalKey: key });
  rows = await listIndexRows(ME, key);
  expect(rows.map((r) => r.index_key)).toEqual(["root", "area:overflow", "area:rf", "area:vacuum-pump"]);
  expect(rows[0]!.display_name).toBe("Line 3 etcher");
  const pending = db.prepare("SELECT pending_additions_md FROM knowledge_indexes WHERE equipment_key = ? AND index_key = 'root'").pluck().get(key) as string;
  expect(pending).toContain("datasheet.pdf");
  expect(pending).toContain(`## Absorbed from merged machine ${dup}\n## Identity\nBW 300`);
  expect(db.prepare("SELECT aliases FROM equipment_registry WHERE equipment_key = ?").pluck().get(key)).toBe(JSON.stringify(["Acme BW300", dup]));
});
