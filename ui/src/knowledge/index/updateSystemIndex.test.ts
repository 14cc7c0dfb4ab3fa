import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import type { FakeOwnModel } from "../../model/testing/fakeOwnModel";
import { addMe, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { sqlExecute, type SqlStatement } from "../../test/nativeDb/sqliteBridge";
import { addMachine } from "../spine/testing/spineTestTree";
import { recordTeachingEvent } from "../teaching";
import { emitsFor, endScriptedReadingModel, failsFor, payloadsOf, scriptedReadingModel } from "../testing/scriptedReadings";
import { addIndexRow, indexRow, indexRows } from "./testing/indexTestMachine";
import { mergeTeachingIntoIndex } from "./mergeTeachingIntoIndex";
import { updateSystemIndex, type SystemIndexUpdate } from "./updateSystemIndex";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  addMachine(db, "acme-bw300", "Line 3 etcher");
  bridge.on("versions_snapshot_record", () => true);
  model = scriptedReadingModel(bridge);
});
afterEach(() => {
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const update = (extra: Partial<SystemIndexUpdate> = {}) =>
  updateSystemIndex({
    orgId: ME,
    equipmentKey: "acme-bw300",
    documentId: "manual-acme-bw300",
    docName: "service-manual.pdf",
    pageCount: 120,
    synth: { identity: { vendor: "Acme", model: "BW300" }, skim_summary: "The service manual.", entity_stubs: [{ name: "Turbo pump", entity_type: "component" }] },
    sections: [{ title: "Vacuum", kind: "procedure", page_start: 10, page_end: 20 }],
    ...extra,
  });
const merges = () => payloadsOf(model, "index_merge");

describe("updateSystemIndex", () => {
  it("makes the root, spills into a new area and refers to it", async () => {
    model.answer(
      emitsFor("index_merge", {
        index_md: "# Line 3 etcher\n## Identity\nAcme BW300 etcher.\n\n## Reading coverage\n- all read",
        spill: [{ area_slug: "BW300 Vacuum Pumps", title: "Vacuum pumps", content_md: "## Pump-down\nBase pressure 1e-6 mbar." }],
      }),
    );
    await update();
    const [sent] = merges();
    expect(sent).toMatchObject({ current_index_md: "", pinned_sections: [], existing_areas: [], machine_name: "Line 3 etcher" });
    expect(sent.additions_md.split("\n")[0]).toBe("## New document ingested: service-manual.pdf (120 pages)");

    const root = indexRow(db, "acme-bw300", "root")!;
    expect(root).toMatchObject({ display_name: "Line 3 etcher", title: "Line 3 etcher", version: 1, stale: 0, pending_additions_md: "" });
    expect(root.content_md).toBe("# Line 3 etcher\n## Identity\nAcme BW300 etcher.\n\n## Sub-indexes\n- [[index:vacuum-pump]] Vacuum pumps");
    expect(indexRow(db, "acme-bw300", "area:vacuum-pump")).toMatchObject({ title: "Vacuum pumps", content_md: "## Pump-down\nBase pressure 1e-6 mbar.", version: 1 });
  });

  it("queues a spill that cannot be stored on the root, marked stale", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (args.sql.startsWith('insert into "knowledge_indexes"') && args.params.includes("area:vacuum-pump")) throw "Database error: disk I/O error";
      return sqlExecute(db, args);
    });
    model.answer(emitsFor("index_merge", { index_md: "## Identity\nx", spill: [{ area_slug: "vacuum-pumps", title: "Vacuum pumps", content_md: "Base 1e-6 mbar" }] }));
    await update();
    expect(indexRow(db, "acme-bw300", "root")).toMatchObject({ content_md: "## Identity\nx", stale: 1, pending_additions_md: "## Vacuum pumps\nBase 1e-6 mbar" });
    expect(indexRow(db, "acme-bw300", "area:vacuum-pump")).toBeUndefined();
  });

  it("gives a new root the machine's taught context, and an existing one not", async () => {
    await recordTeachingEvent({ orgId: ME, equipmentKey: "acme-bw300", kind: "fact", payload: { note: "The purge valve sticks below 5 °C." } });
    model.answer(emitsFor("index_merge", { index_md: "## Identity\nx" }), emitsFor("index_merge", { index_md: "## Identity\ny" }));
    await update();
    await update();
    const [first, second] = merges();
    expect(first.additions_md).toContain("\nUSER-TAUGHT CONTEXT");
    expect(first.additions_md).toContain("The purge valve sticks below 5 °C.");
    expect(second.additions_md).not.toContain("USER-TAUGHT CONTEXT");
    expect(second.current_index_md).toBe("## Identity\nx");
  });

  it("retries a too large merge with the first 3 lines and keeps the old queue aside", async () => {
    addIndexRow(db, "acme-bw300", "root", { content_md: "## Identity\nold", pending_additions_md: "## Queued before\nkept", stale: 1 });
    model.answer(failsFor("index_merge", "the answer was too large"), emitsFor("index_merge", { index_md: "## Identity\nnew" }));
    await update();
    const [, retry] = merges();
    expect(retry.additions_md.split("\n")).toHaveLength(3);
    expect(retry.additions_md).not.toContain("Queued before");
    const root = indexRow(db, "acme-bw300", "root")!;
    expect(root).toMatchObject({ content_md: "## Identity\nnew", stale: 1, pending_additions_md: "## Queued before\nkept" });
  });

  it("marks the root stale with every text kept when the retry fails too", async () => {
    addIndexRow(db, "acme-bw300", "root", { content_md: "## Identity\nold", pending_additions_md: "## Queued before\nkept" });
    model.answer(failsFor("index_merge", "output truncated"), failsFor("index_merge", "still too dense"));
    await expect(update()).rejects.toThrow(/too dense/);
    const root = indexRow(db, "acme-bw300", "root")!;
    expect(root.content_md).toBe("## Identity\nold");
    expect(root.stale).toBe(1);
    expect(root.pending_additions_md.startsWith("## Queued before\nkept\n\n## New document ingested: service-manual.pdf")).toBe(true);
    expect(root.pending_additions_md).toContain("- Turbo pump (component)");
  });

  it("keeps the root and queues the additions when the merge answers an empty index", async () => {
    addIndexRow(db, "acme-bw300", "root", { content_md: "## Identity\nold" });
    model.answer(emitsFor("index_merge", { index_md: "  " }));
    await expect(update()).rejects.toThrow("The index merge answered an empty index; the current one is kept");
    expect(indexRow(db, "acme-bw300", "root")).toMatchObject({ content_md: "## Identity\nold", stale: 1 });
    expect(indexRow(db, "acme-bw300", "root")!.pending_additions_md).toContain("## New document ingested: service-manual.pdf");
  });

  it("queues a first document's additions on a new stale root when the merge fails", async () => {
    model.answer(failsFor("index_merge"));
    await expect(update()).rejects.toThrow();
    const root = indexRow(db, "acme-bw300", "root")!;
    expect(root).toMatchObject({ content_md: "", stale: 1, display_name: "Line 3 etcher" });
    expect(root.pending_additions_md).toContain("## New document ingested: service-manual.pdf (120 pages)");
    // The next document's merge takes the queued text first.
    model.answer(emitsFor("index_merge", { index_md: "## Identity\nmerged" }));
    await update({ docName: "second.pdf" });
    const sent = merges()[1];
    expect(sent.additions_md.indexOf("service-manual.pdf")).toBeLessThan(sent.additions_md.indexOf("second.pdf"));
    expect(indexRow(db, "acme-bw300", "root")).toMatchObject({ content_md: "## Identity\nmerged", stale: 0, pending_additions_md: "" });
  });

  it("replays stale areas on the next update", async () => {
    addIndexRow(db, "acme-bw300", "root", { content_md: "## Identity\nold" });
    addIndexRow(db, "acme-bw300", "area:rf", { title: "RF", content_md: "## Match\n13.56 MHz", pending_additions_md: "## Queued\nreflected power below 5 W", stale: 1 });
    addIndexRow(db, "acme-bw300", "area:gas", { title: "Gas", content_md: "## Lines\nN2", stale: 1 });
    model.answer(emitsFor("index_merge", { index_md: "## Identity\nnew" }), emitsFor("index_merge", { index_md: "## Match\n13.56 MHz, reflected power below 5 W" }));
    await update();
    const replay = merges()[1];
    expect(replay).toEqual({ current_index_md: "## Match\n13.56 MHz", pinned_sections: [], additions_md: "## Queued\nreflected power below 5 W" });
    expect(indexRow(db, "acme-bw300", "area:rf")).toMatchObject({ content_md: "## Match\n13.56 MHz, reflected power below 5 W", stale: 0, pending_additions_md: "", version: 2 });
    expect(indexRow(db, "acme-bw300", "area:gas")).toMatchObject({ content_md: "## Lines\nN2", stale: 0 });
  });

  it("moves an over-long root's last sections into the overflow area", async () => {
    const long = (h: string) => `## ${h}\n${"z".repeat(3000)}`;
    model.answer(emitsFor("index_merge", { index_md: [long("Identity"), long("Specs"), long("Lessons")].join("\n") }));
    await update();
    const root = indexRow(db, "acme-bw300", "root")!;
    expect(root.content_md.length).toBeLessThanOrEqual(8000);
    expect(root.content_md).toContain("## Sub-indexes\n- [[index:overflow]] More detail");
    expect(indexRow(db, "acme-bw300", "area:overflow")).toMatchObject({ title: "More detail", content_md: long("Lessons") });
  });
});

describe("mergeTeachingIntoIndex", () => {
  it("merges into the area the lines are about, else queues them there", async () => {
    addIndexRow(db, "acme-bw300", "root", { content_md: "## Identity\nx" });
    addIndexRow(db, "acme-bw300", "area:vacuum-pump", { title: "Vacuum pumps", content_md: "## Turbo pump\nThe turbo pump spins at 60000 rpm." });
    model.answer(emitsFor("index_merge", { index_md: "## Turbo pump\nmerged" }), failsFor("index_merge"));
    expect(await mergeTeachingIntoIndex(ME, "acme-bw300", ["The turbo pump   needs a vacuum pump check weekly."])).toBe(true);
    expect(merges()[0].additions_md).toBe("## Engineer taught (verified, trust over extracted text)\n- The turbo pump needs a vacuum pump check weekly.");
    expect(indexRow(db, "acme-bw300", "area:vacuum-pump")!.content_md).toBe("## Turbo pump\nmerged");

    expect(await mergeTeachingIntoIndex(ME, "acme-bw300", ["Turbo pump vacuum spins slower when hot."])).toBe(false);
    expect(indexRow(db, "acme-bw300", "area:vacuum-pump")).toMatchObject({ stale: 1 });
    expect(indexRow(db, "acme-bw300", "area:vacuum-pump")!.pending_additions_md).toContain("- Turbo pump vacuum spins slower when hot.");
  });

  it("needs a root and a line", async () => {
    expect(await mergeTeachingIntoIndex(ME, "acme-bw300", ["x"])).toBe(false);
    addIndexRow(db, "acme-bw300", "root");
    expect(await mergeTeachingIntoIndex(ME, "acme-bw300", ["  "])).toBe(false);
    expect(model.requests).toHaveLength(0);
    expect(indexRows(db, "acme-bw300")).toHaveLength(1);
  });
});
