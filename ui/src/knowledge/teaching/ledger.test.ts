import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, insertDocument, insertNode, insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { currentTaughtVersion, listTeachingEvents, recordTeachingEvent, resolveCanonicalKey } from "./index";
import { buildTaughtContext } from "./taughtContext";
import { saveVerifiedFact, stampNodesTaughtVersion } from "./taughtNodes";

let db: Sqlite;
const machine = (key: string, extra: Record<string, unknown> = {}) =>
  insertRow(db, "equipment_registry", { id: `r-${key}`, org_id: ME, equipment_key: key, display_name: key, ...extra });
const taught = (key: string) => db.prepare("SELECT taught_version FROM equipment_registry WHERE equipment_key = ?").pluck().get(key);

beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  machine("sem", { taught_version: 7, aliases: ["SEM line", "sem-old"] });
  machine("sem-b", { parent_key: "sem" });
  machine("sem-c", { parent_key: "sem" });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

describe("the teaching ledger", () => {
  it("the version rises from the registry's taught version", async () => {
    const first = await recordTeachingEvent({ orgId: ME, equipmentKey: "sem", kind: "fact", payload: { note: "a" }, createdBy: ME });
    const second = await recordTeachingEvent({ orgId: ME, equipmentKey: "sem", kind: "fact", payload: { note: "b" } });
    expect([first.version, second.version]).toEqual([8, 9]);
    expect(taught("sem")).toBe(9);
    expect(await currentTaughtVersion(ME, "sem")).toBe(9);
    expect(db.prepare("SELECT context_version, payload FROM teaching_events ORDER BY context_version").raw(true).all()).toEqual([
      [8, '{"note":"a"}'],
      [9, '{"note":"b"}'],
    ]);
  });

  it("an alias is recorded under the machine's own key; an unregistered machine starts at 1", async () => {
    expect(await resolveCanonicalKey(ME, "sem-old")).toBe("sem");
    expect(await resolveCanonicalKey(ME, "sem-b")).toBe("sem-b");
    expect(await resolveCanonicalKey(ME, "tem")).toBe("tem");
    await recordTeachingEvent({ orgId: ME, equipmentKey: "sem-old", kind: "identity", payload: { after: "SEM" } });
    expect(db.prepare("SELECT equipment_key FROM teaching_events").pluck().get()).toBe("sem");
    expect(await recordTeachingEvent({ orgId: ME, equipmentKey: "tem", kind: "fact", payload: { note: "x" } })).toMatchObject({ version: 1 });
  });

  it.each([
    [null, 0],
    ["", 0],
    ["nowhere", 0],
    ["sem", 7],
  ])("currentTaughtVersion(%j) is %d", async (key, version) => {
    expect(await currentTaughtVersion(ME, key)).toBe(version);
  });

  it("lists a machine's events by version, with or without dismissals", async () => {
    for (const [id, kind, v] of [["a", "fact", 1], ["b", "dismissal", 3], ["c", "answer", 2]] as const)
      insertRow(db, "teaching_events", { id, org_id: ME, equipment_key: "sem", kind, payload: "{}", context_version: v });
    insertRow(db, "teaching_events", { id: "d", org_id: ME, equipment_key: "sem", kind: "fact", payload: "not json", context_version: 0 });
    expect((await listTeachingEvents(ME, "sem")).map((e) => e.id)).toEqual(["b", "c", "a", "d"]);
    expect((await listTeachingEvents(ME, "sem", 2, { excludeDismissals: true })).map((e) => e.id)).toEqual(["c", "a"]);
    expect((await listTeachingEvents(ME, "sem")).at(-1)?.payload).toEqual({});
  });
});

describe("buildTaughtContext", () => {
  it("a generation's context includes its family's events but not its siblings'", async () => {
    await recordTeachingEvent({ orgId: ME, equipmentKey: "sem", kind: "fact", payload: { note: "Family: vent slowly." } });
    await recordTeachingEvent({ orgId: ME, equipmentKey: "sem-b", kind: "answer", payload: { question: "Fuse?", answer: "F3" } });
    await recordTeachingEvent({ orgId: ME, equipmentKey: "sem-b", kind: "dismissal", payload: { question: "Colour?" } });
    await recordTeachingEvent({ orgId: ME, equipmentKey: "sem-c", kind: "fact", payload: { note: "Sibling only." } });
    const { text, version } = await buildTaughtContext(ME, "sem-b");
    expect(text).toContain("Family: vent slowly.");
    expect(text).toContain("Q: Fuse? A: F3");
    expect(text).not.toContain("Colour?");
    expect(text).not.toContain("Sibling only.");
    expect(version).toBe(8);
  });

  it("without a key or events there is nothing", async () => {
    expect(await buildTaughtContext(ME, null)).toEqual({ text: "", version: 0 });
    expect(await buildTaughtContext(ME, "sem-c")).toEqual({ text: "", version: 0 });
  });
});

describe("what the nodes carry", () => {
  it("a verified fact and the taught version of read nodes", async () => {
    insertDocument(db, { id: "d1" });
    insertNode(db, { id: "n1" });
    insertNode(db, { id: "n2" });
    const id = await saveVerifiedFact({ orgId: ME, documentId: "d1", title: "Q".repeat(130), content: "Q: x\nA: y", origin: "clarify_answer" });
    expect(db.prepare("SELECT node_type, length(title) AS t, metadata, confidence, status, source, verified_by_user, last_taught_at IS NOT NULL AS taught, added_by FROM kb_nodes WHERE id = ?").get(id)).toEqual({
      node_type: "fact", t: 120, metadata: '{"origin":"clarify_answer"}', confidence: 0.95, status: "approved", source: "manual_entry",
      verified_by_user: 1, taught: 1, added_by: ME,
    });
    await stampNodesTaughtVersion(["n1", "n2", "n1"], 4);
    expect(db.prepare("SELECT taught_version FROM kb_nodes WHERE id IN ('n1', 'n2')").pluck().all()).toEqual([4, 4]);
  });
});
