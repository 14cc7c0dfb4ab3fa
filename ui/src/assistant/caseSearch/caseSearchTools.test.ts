// The case-search tools as the assistant calls them through the registry, on
// the retrieval space: search_materials with its tiers, filters, hint and
// scope note; search_investigations with its header filters; similar_cases
// with its three signals.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { insertRow, ME, signOut } from "../../test/fixtures";
import type { CaseBench } from "../cases/testing/caseBench";
import { openRetrievalBench } from "../testing/retrievalBench";
import { BW, CASES } from "../testing/retrievalFixture";
import type { ToolContext } from "../tools/types";
import { cachedCaseVectors, forgetCaseVectors, MAX_CACHED_VECTORS, meaningScores } from "./cases/caseVectors";
import { RESOLVED_NOTE } from "./cases/searchInvestigations";
import { SIGNATURE_REQUIRED } from "./cases/similarCases";

let bench: CaseBench;
let db: Database;
let bridge: FakeBridge;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 0, 15, 9), toFake: ["Date"] });
  bench = openRetrievalBench();
  ({ db, bridge } = bench);
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const caseRow = (id: string, title: string, row: Record<string, unknown> = {}) =>
  insertRow(db, "investigations", { id, org_id: ME, title, created_by: ME, updated_at: "2024-06-01T00:00:00.000Z", ...row });
const titles = (data: Record<string, unknown>, key = "results") => (data[key] as { title: string }[]).map((r) => r.title);
const mapped: () => ToolContext = () => ({ ...bench.ctx, investigationId: CASES.mapped });

describe("search_materials", () => {
  it("names each result's tier by its label, and takes a tier by its name or its label", async () => {
    bridge.on("vector_search", () => [{ id: "n-lesson" }, { id: "n-pump" }]);
    bridge.on("workspace_search", () => [{ path: "notes/drift.md", heading: "", excerpt: "Drift again", reason: "words only in this note", score: 1 }]);
    const all = await bench.ok("search_materials", { query: "stage drift", limit: 20 });
    expect((all.results as { tier: string }[]).map((r) => r.tier)).toEqual([
      "documented", "your note", "case", "documented", "expert statement", "lesson", "taught by you",
    ]);
    expect(all.results).toContainEqual(expect.objectContaining({ tier: "your note", title: "drift.md", where: "notes/drift.md", path: "notes/drift.md" }));
    expect(all).not.toHaveProperty("next_cursor");
    for (const [tier, expected] of [["your note", ["drift.md"]], ["expert statement", ["Stage drift is always the chiller"]], ["lesson", ["Check the chiller flow before recalibrating the stage"]]] as const) {
      const { searchMaterialsTool } = await import("./tools/searchMaterialsTool");
      const answer = await searchMaterialsTool({ query: "stage drift", tier }, bench.ctx);
      expect(titles(answer.data as Record<string, unknown>)).toEqual(expected);
    }
  });

  it("pages with a note, at most 20 a page", async () => {
    const first = await bench.ok("search_materials", { query: "stage drift", limit: 2 });
    expect(first).toMatchObject({ total: 4, next_cursor: expect.any(String), note: "4 matches; pass next_cursor as cursor for more." });
    const next = await bench.ok("search_materials", { query: "stage drift", limit: 2, cursor: first.next_cursor });
    expect(next.document_sections).toEqual([]);
    expect(titles(next)).toHaveLength(2);
    expect(next).not.toHaveProperty("next_cursor");
    expect(titles(await bench.ok("search_materials", { query: "stage drift", limit: 500 }))).toHaveLength(4);
  });

  it("keeps to the documents a filter names, with their matching sections", async () => {
    const answer = await bench.ok("search_materials", { query: "stage calibration drift", document: "service manual" });
    expect((answer.results as { document?: string }[]).every((r) => r.document === "BW300 Service Manual.pdf")).toBe(true);
    expect(answer.document_sections).toEqual([
      { title: "Stage calibration", page_start: 10, page_end: 14, kind: "procedure", document: "BW300 Service Manual.pdf", document_id: "d-manual" },
    ]);
    expect((await bench.ok("search_materials", { query: "stage calibration", document: "datasheet" })).document_sections).toEqual([]);
  });

  it("points to a document section when only a section title matches", async () => {
    const answer = await bench.ok("search_materials", { query: "interlock wiring" });
    expect(answer).toMatchObject({
      results: [],
      total: 0,
      document_sections: [expect.objectContaining({ title: "Interlock wiring", document: "BW300 Interlock Schematic.pdf" })],
      hint: "Nothing matched in the knowledge, your notes or cases, but document sections did: use read_document_region on the most relevant section.",
    });
  });

  it("in a case with a scope, marks what does not apply and lists it last, with the scope note", async () => {
    db.prepare("UPDATE investigations SET header = json_set(header, '$.generation', 'Gen B') WHERE id = ?").run(CASES.mapped);
    db.prepare("UPDATE kb_nodes SET metadata = ? WHERE id = 'n-drift'").run(JSON.stringify({ valid_generations: ["Gen C"] }));
    const answer = await bench.ok("search_materials", { query: "stage drift" }, mapped());
    const results = answer.results as Record<string, unknown>[];
    expect(results[results.length - 1]).toMatchObject({
      id: "n-drift",
      valid_for: "DOES NOT APPLY to this case: only for generation Gen C, and this case is generation Gen B",
    });
    expect(results[results.length - 1]).not.toHaveProperty("applies");
    expect(answer.scope_note).toBe(
      "1 result is for another generation or software than this case (generation Gen B), marked DOES NOT APPLY and listed last. Do not use them for this machine without saying so.",
    );
  });

  it("refuses a blank query", async () => {
    const { searchMaterialsTool } = await import("./tools/searchMaterialsTool");
    expect(await searchMaterialsTool({ query: "  " }, bench.ctx)).toMatchObject({ success: false, error: "query is required" });
  });
});

describe("search_investigations", () => {
  it("matches % and _ in the subsystem and customer filters as themselves", async () => {
    caseRow("c-1000", "Beam current low", { header: { subsystem: "1000 beam", customer: "ACMEXFab" } });
    const bySubsystem = await bench.ok("search_investigations", { subsystem: "100%" });
    expect(titles(bySubsystem, "cases")).toEqual(["Beam current drops after warm-up"]);
    expect(titles(await bench.ok("search_investigations", { customer: "acme_" }), "cases")).toEqual(["Beam current drops after warm-up"]);
    expect(titles(await bench.ok("search_investigations", { subsystem: "_" }), "cases")).toEqual(["Beam current drops after warm-up"]);
  });

  it("finds open and resolved cases, by words or newest first, with the header in words", async () => {
    const open = await bench.ok("search_investigations", { status: "open" });
    expect(titles(open, "cases")).toEqual(["Chamber pressure rises overnight", "Stage drift after service", "Door interlock trips during load"]);
    expect(open).not.toHaveProperty("note");
    const resolved = await bench.ok("search_investigations", { query: "stage drift", status: "resolved" });
    expect(resolved).toMatchObject({ count: 1, note: RESOLVED_NOTE });
    expect((resolved.cases as unknown[])[0]).toEqual({
      id: CASES.resolved,
      title: "Stage drift at night",
      status: "concluded",
      resolved: true,
      outcome: "confirmed",
      conclusion: "The chiller setpoint drifted at night; recalibrated the chiller.",
      hypothesis: "Chiller temperature swings",
      updated_at: "2024-11-02T08:00:00.000Z",
      header: "machine bw300; generation Gen B; subsystem stage; symptom signature stage drift overnight; fix held: yes",
    });
  });

  it("takes a machine by its name, and says when header filters may have hidden cases", async () => {
    expect(titles(await bench.ok("search_investigations", { equipment_key: "Beamwriter 300", status: "open" }), "cases")).toEqual([
      "Chamber pressure rises overnight",
      "Stage drift after service",
    ]);
    expect(await bench.ok("search_investigations", { query: "stage", generation: "gen c" })).toEqual({
      count: 0,
      cases: [],
      note: "No cases matched. Header filters match only cases whose header has that field; search by words to include the others.",
    });
    expect((await bench.ok("search_investigations", { query: "nothing like this" })).note).toBe("No cases matched.");
  });
});

describe("similar_cases", () => {
  const inDrift = (): ToolContext => ({ ...bench.ctx, investigationId: CASES.unmapped });

  it("ranks by header, words and meaning, and says why", async () => {
    expect(await bench.ok("similar_cases", { signature: "stage drifts 4 nm per hour" }, inDrift())).toEqual({
      count: 1,
      cases: [
        {
          title: "Stage drift at night",
          status: "concluded",
          outcome: "confirmed",
          conclusion: "The chiller setpoint drifted at night; recalibrated the chiller.",
          header: "machine bw300; generation Gen B; subsystem stage; symptom signature stage drift overnight; fix held: yes",
          fix_held: "yes",
          why: "same machine, same subsystem, same generation, shares the words stage, similar in meaning (1.00)",
        },
      ],
      status_line: "1 similar case",
    });
  });

  const pointsAt = (marker: string) => ({ args }: { args: { texts: string[] } }) => ({
    embeddings: args.texts.map((t, i) => (i === 0 || t.includes(marker) ? [1, 0, 0] : [0, 1, 0])),
  });

  it.each([
    ["the same machine and subsystem qualify without words", { signature: "zzz qqq", equipment_key: BW, subsystem: "stage" }, null, [
      ["Stage drift after service", "same machine, same subsystem"],
      ["Stage drift at night", "same machine, same subsystem"],
    ]],
    ["a full-text match with a shared word", { signature: "chamber pressure overnight" }, null, [["Chamber pressure rises overnight", "shares the words chamber, pressure, overnight"]]],
    ["three shared words outside the full-text list", { signature: "vacuum pump seal leak" }, [["c-leak", "Vacuum pump seal leak"], ["c-worn", "Vacuum pump seal worn out"]], [
      ["Vacuum pump seal leak", "shares the words vacuum, pump, seal, leak"],
      ["Vacuum pump seal worn out", "shares the words vacuum, pump, seal"],
    ]],
    ["meaning alone", { signature: "emission fades once hot" }, null, [["Beam current drops after warm-up", "similar in meaning (1.00)"]], "warm-up"],
  ] as [string, Record<string, unknown>, [string, string][] | null, [string, string][], string?][])(
    "qualifies a case by %s",
    async (_rule, args, extra, expected, meaningMarker) => {
      for (const [id, title] of extra ?? []) caseRow(id, title);
      bridge.on("ai_embed", meaningMarker ? pointsAt(meaningMarker) : () => ({ embeddings: [] }));
      const answer = await bench.ok("similar_cases", args);
      expect((answer.cases as { title: string; why: string }[]).map((c) => [c.title, c.why])).toEqual(expected);
      if (!meaningMarker) expect(answer.note).toBe("Ranked without the meaning signal (the local embedding model did not answer).");
    },
  );

  it("ranks by words and header when the embedding model fails, and says so", async () => {
    bridge.on("ai_embed", () => {
      throw "AI error: the model is not installed";
    });
    const answer = await bench.ok("similar_cases", { signature: "stage drift", equipment_key: BW, subsystem: "stage" });
    expect(titles(answer, "cases").sort()).toEqual(["Stage drift after service", "Stage drift at night"]);
    expect(answer.note).toBe("Ranked without the meaning signal (the local embedding model did not answer).");
  });

  it("shares pairs of characters with a case written in Chinese", async () => {
    caseRow("c-cn", "主轴漂移问题", { header: { symptom_signature: "主轴漂移" } });
    bridge.on("ai_embed", () => ({ embeddings: [] }));
    const answer = await bench.ok("similar_cases", { signature: "主轴漂移严重" });
    expect(answer.cases).toEqual([expect.objectContaining({ title: "主轴漂移问题", why: "shares the words 主轴, 轴漂, 漂移" })]);
  });

  it("says when nothing qualified, and when there is no other case", async () => {
    bridge.on("ai_embed", () => ({ embeddings: [] }));
    expect(await bench.ok("similar_cases", { signature: "zzz qqq" })).toMatchObject({
      count: 0,
      note: "No case shares the signature's words or meaning, or this machine and subsystem.",
      status_line: "0 similar cases",
    });
    db.prepare("DELETE FROM investigations WHERE id != ?").run(CASES.unmapped);
    expect(await bench.ok("similar_cases", { signature: "stage drift" }, inDrift())).toEqual({
      count: 0,
      cases: [],
      note: "There are no other cases yet.",
      status_line: "No other cases yet",
    });
    expect(await bench.refusal("similar_cases", { signature: " " })).toBe("Missing required parameter: signature");
    const { similarCases } = await import("./cases/similarCases");
    expect(await similarCases({ signature: " " }, bench.ctx)).toMatchObject({ error: SIGNATURE_REQUIRED });
  });

  it("embeds a case again only when it changed, and empties its cache above 500 cases", async () => {
    await bench.ok("similar_cases", { signature: "stage drift" }, inDrift());
    await bench.ok("similar_cases", { signature: "stage drift" }, inDrift());
    const embedded = bridge.callsOf("ai_embed").map((c) => (c.args as { args: { texts: string[] } }).args.texts.length);
    expect(embedded).toEqual([5, 1]);

    forgetCaseVectors();
    const many = Array.from({ length: MAX_CACHED_VECTORS }, (_, i) => ({ id: `c${i}`, updatedAt: "t", text: `case ${i}` }));
    await meaningScores("drift", many);
    expect(cachedCaseVectors()).toBe(MAX_CACHED_VECTORS);
    await meaningScores("drift", [{ id: "c-new", updatedAt: "t", text: "new" }]);
    expect(cachedCaseVectors()).toBe(1);
  });
});
