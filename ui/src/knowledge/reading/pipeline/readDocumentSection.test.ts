import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import type { FakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { insertDocument, ME, signOut } from "../../../test/fixtures";
import { sqlExecute, type SqlStatement } from "../../../test/nativeDb/sqliteBridge";
import { callsOf, endScriptedReadingModel, refusedFor } from "../../testing/scriptedReadings";
import { IngestError } from "../calls";
import { deepRead, openReadingBench, pages, type ReadingBench } from "./testing/readingTestDocument";
import { isRetryable, MAX_BATCH_BASE64, readDocumentSection, RETRY_DELAY_MS, type SectionRead } from "./readDocumentSection";
import type { DocUnit } from "./types";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;
let bench: ReadingBench;

beforeEach(() => {
  ({ db, bridge, model, bench } = openReadingBench());
  insertDocument(db, { id: "manual" });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const withPictures = (count: number): DocUnit[] => pages(count).map((u) => ({ ...u, image_refs: [`page:${u.n}`] }));

const section = (units: DocUnit[], extra: Partial<SectionRead> = {}) =>
  readDocumentSection({
    section: { title: "Vacuum", page_start: 1, page_end: units.length, kind: "procedure" },
    units, docKind: "manual", filePath: "/data/documents/manual.pdf", identity: null, documentId: "manual", orgId: ME,
    sendDocumentId: true, taughtVersion: 0, teachingKey: null, scopeLine: "", ...extra,
  });

const sentPages = () =>
  model.requests.map((r) => [...JSON.stringify(r.body.messages.slice(1)).matchAll(/Page (\d+):/g)].map((m) => Number(m[1])));

describe("readDocumentSection", () => {
  it("splits a batch whose pictures pass 5,000,000 Base64 characters, both halves going first", async () => {
    bridge.on("render_doc_image", ({ args }: { args: { image_ref: string } }) => ({
      data_base64: "A".repeat(["page:1", "page:2"].includes(args.image_ref) ? MAX_BATCH_BASE64 / 2 + 1 : 10),
      media_type: "image/png",
    }));
    model.answer(deepRead([{ title: "One" }]), deepRead([{ title: "Two" }]), deepRead([{ title: "Three" }]));
    const r = await section(withPictures(4), { unitsPerCall: 2 });
    expect(sentPages()).toEqual([[1], [2], [3, 4]]);
    expect(r.nodesAdded).toBe(3);
  });

  it("tries a 502 once more after 2.5 s", async () => {
    model.answer(refusedFor("deep_read", 502), deepRead([{ title: "Turbo pump" }]));
    const read = section(pages(2));
    await vi.advanceTimersByTimeAsync(RETRY_DELAY_MS - 1);
    expect(callsOf(model, "deep_read")).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await expect(read).resolves.toMatchObject({ nodesAdded: 1 });
    expect(callsOf(model, "deep_read")).toBe(2);
  });

  it.each([
    ["no status (the connection)", new IngestError("network", "dropped", 0), true],
    ["a busy server", new IngestError("http_502", "bad gateway", 502), true],
    ["an overloaded service", new IngestError("http_529", "overloaded", 529), true],
    ["a rate limit", new IngestError("http_429", "slow down", 429), false],
    ["a refused request", new IngestError("own_server", "bad request", 400), false],
    ["an ended session", new IngestError("session_ended", "sign in", 401), false],
  ])("retries %s or not", (_case, failure, retried) => {
    expect(isRetryable(failure)).toBe(retried);
  });

  it("stores a figure beside its node, with pending links to what it shows", async () => {
    model.answer(
      deepRead([], { figures: [{ page: 2, caption: "Pump-down curve", what_it_shows: "Pressure over time.", key_values: ["1e-6 mbar"], referenced_entities: ["Turbo pump", "Gauge"] }] }),
    );
    const r = await section(withPictures(2));
    expect(r.nodesAdded).toBe(1);
    const figure = db.prepare("SELECT id, title, content, confidence, source_page_start, metadata FROM kb_nodes WHERE node_type = 'figure'").get() as any;
    const path = `figures/manual/p2-${figure.id.slice(0, 8)}.png`;
    expect([...bench.written.keys()]).toEqual([`/data/${path}`]);
    expect(figure).toMatchObject({ title: "Pump-down curve", content: "Pressure over time.\n\nKey values:\n- 1e-6 mbar", confidence: 0.85, source_page_start: 2 });
    expect(JSON.parse(figure.metadata)).toMatchObject({ origin: "deep_read", image_path: path, media_type: "image/png", page: 2 });
    expect(db.prepare("SELECT source_title, target_title, link_type FROM pending_kb_links ORDER BY target_title").all()).toEqual([
      { source_title: "Pump-down curve", target_title: "Gauge", link_type: "references" },
      { source_title: "Pump-down curve", target_title: "Turbo pump", link_type: "references" },
    ]);
  });

  it("removes a figure's file when its node cannot be written", async () => {
    bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (/insert into "kb_nodes"/i.test(args.sql) && args.params.includes("figure")) throw "Database error: disk full";
      return sqlExecute(db, args);
    });
    model.answer(deepRead([], { figures: [{ page: 1, caption: "Curve", what_it_shows: "It." }] }));
    await section(withPictures(1));
    expect(bench.deleted).toHaveLength(1);
    expect(bench.written.size).toBe(0);
  });

  it("saves no figure file for a document id that could name another folder", async () => {
    insertDocument(db, { id: "../elsewhere" });
    model.answer(deepRead([{ title: "Pump" }], { figures: [{ page: 1, caption: "Curve", what_it_shows: "It." }] }));
    const r = await section(withPictures(1), { documentId: "../elsewhere" });
    expect(r.nodesAdded).toBe(1);
    expect(bench.written.size).toBe(0);
    expect(bridge.callsOf("plugin:fs|mkdir")).toHaveLength(0);
  });

  it("writes model output only as known types, clamped confidence and bound values", async () => {
    model.answer(
      deepRead([
        { title: "Robert'); DROP TABLE kb_nodes;--", node_type: "warning", confidence: 7 },
        { title: "Seal", node_type: "lesson", confidence: -2 },
      ]),
    );
    await section(pages(1));
    expect(db.prepare("SELECT title, node_type, confidence FROM kb_nodes WHERE document_id = 'manual' ORDER BY title").all()).toEqual([
      { title: "Robert'); DROP TABLE kb_nodes;--", node_type: "warning", confidence: 1 },
      { title: "Seal", node_type: "lesson", confidence: 0 },
    ]);
  });
});
