import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { addSlot } from "../../../knowledge/spine/testing/spineTestTree";
import { insertNode, signOut } from "../../../test/fixtures";
import type { CaseBench } from "../../cases/testing/caseBench";
import { retrievalGate } from "../../retrieval/retrievalGate";
import { openRetrievalBench } from "../../testing/retrievalBench";
import { BW, CASES, DOCS, PX } from "../../testing/retrievalFixture";
import { installReadingTools } from "../registerReadingTools";
import { relationInversionNote } from "./relationInversion";

let bench: CaseBench;

beforeEach(() => {
  bench = openRetrievalBench();
  installReadingTools();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const onBw = { equipmentKey: BW };
const detail = (title: string, extra: object = onBw) => bench.call("get_kb_node_detail", { title }, { ...bench.ctx, ...extra });

describe("get_kb_node_detail", () => {
  it("reads the current machine's node of a title on two machines, and names the other", async () => {
    const answer = await detail("stage drift");
    const { nodes, note } = answer.data as { nodes: Record<string, unknown>[]; note: string };
    expect(nodes).toEqual([
      {
        id: "n-drift",
        title: "Stage drift",
        match: "exact",
        content: "Stage drift: as the manual describes it.",
        type: "defect_class",
        source_section: null,
        machine: "Beamwriter 300",
        machine_area: null,
        confidence: 0.8,
      },
    ]);
    expect(note).toBe(
      'Used "Stage drift" (Beamwriter 300) [id n-drift]. The same name is also on other machines: "Stage drift" (Phoenix 9) [id n-px-drift]. Call again with an id to use one of those.',
    );
    expect(((await detail("stage drift", { equipmentKey: PX })).data as { nodes: { id: string }[] }).nodes[0].id).toBe("n-px-drift");
    expect(((await detail("n-encoder")).data as { match: string }[])[0].match).toBe("by id");
  });

  it("offers the closest three when nothing is named so, and says when nothing is close", async () => {
    const closest = (await detail("drift")).data as { id: string; match: string }[];
    expect(closest).toHaveLength(3);
    for (const n of closest) expect(n.match).toBe('closest; nothing is named "drift"');
    expect(closest.map((n) => n.id)).toContain("n-drift");
    expect(await detail("zzqx")).toMatchObject({
      success: false,
      error: "No node is named zzqx, and nothing close. Try search_kb with other words.",
    });
  });

  it("labels each meaning of a name found in two areas of the machine", async () => {
    addSlot(bench.db, BW, { id: "s-stage", title: "Stage" });
    addSlot(bench.db, BW, { id: "s-vac", title: "Vacuum" });
    for (const [id, slot] of [["i-stage", "s-stage"], ["i-vac", "s-vac"]]) {
      insertNode(bench.db, { id, title: "Interlock", document_id: DOCS.manual, spine_slot_id: slot, status: "approved" });
    }
    const meanings = (await detail("Interlock")).data as { machine_area: string; match: string }[];
    expect(meanings.map((m) => [m.machine_area, m.match])).toEqual([
      ["Stage", 'one of 2 meanings of "Interlock": say which one you mean'],
      ["Vacuum", 'one of 2 meanings of "Interlock": say which one you mean'],
    ]);
  });

  it("carries the governing relation with its reminder, the expert and the validity for the bound case", async () => {
    insertNode(bench.db, {
      id: "n-power",
      title: "Pump power",
      node_type: "principle",
      document_id: DOCS.manual,
      status: "approved",
      content: "x".repeat(1600),
      metadata: { governing_relation: "P = k \\omega^2", valid_generations: ["Gen A"] },
    });
    const ctx = { ...onBw, investigationId: CASES.unmapped };
    const [power] = (await detail("Pump power", ctx)).data as Record<string, string>[];
    expect(power.content).toBe(`${"x".repeat(1500)}…`);
    expect(power).toMatchObject({
      governing_relation: "P = k \\omega^2",
      inversion_note: "This relation has at least 3 variables; enumerate solving it for EACH before committing to one.",
      valid_for: "DOES NOT APPLY to this case: only for generation Gen A, and this case is generation Gen B",
    });
    const [said] = (await detail("Stage drift is always the chiller")).data as Record<string, string>[];
    expect(said.expert_statement).toBe("Expert: Ana (service lead), 2024-03, on bw300");
  });
});

describe("relationInversionNote", () => {
  it.each([
    ["T_{max} = 350", "Enumerate solving this relation for EACH of its variables before committing to one."],
    ["\\lambda", "Enumerate solving this relation for EACH of its variables before committing to one."],
    ["V_in = I R", "This relation has at least 3 variables; enumerate solving it for EACH before committing to one."],
    ["\\Delta x = \\frac{\\lambda}{2 \\sin\\theta}", "This relation has at least 4 variables; enumerate solving it for EACH before committing to one."],
  ])("%s", (relation, note) => expect(relationInversionNote(relation)).toBe(note));
});

describe("search_kb", () => {
  it("refuses a document name that matches no document, and searches nothing", async () => {
    expect(await bench.call("search_kb", { query: "stage drift", document_name: "no-such-manual.pdf" })).toEqual({
      toolName: "search_kb",
      success: false,
      error:
        'No document matching "no-such-manual.pdf". Results were NOT returned. Check the Uploaded Documents list in your context and retry with the exact filename, or omit document_name.',
    });
    expect(bench.bridge.callsOf("ai_embed")).toEqual([]);
  });

  it("keeps to the named document, cut to the limit", async () => {
    const hits = (await bench.ok("search_kb", { query: "stage drift", document_name: "bw300 SERVICE", limit: 1 })) as unknown as Record<string, unknown>[];
    expect(hits).toHaveLength(1);
    expect(hits[0]).toMatchObject({ id: "n-drift", document_id: DOCS.manual, source: "fts", valid_for: null, expert_statement: null });
    const all = (await bench.ok("search_kb", { query: "stage drift" })) as unknown as { id: string }[];
    expect(all.map((h) => h.id)).toContain("n-px-drift");
  });

  it("looks an error code up literally", async () => {
    insertNode(bench.db, { id: "n-1042", title: "ERR-1042 stage overrun", node_type: "error_code", status: "approved" });
    insertNode(bench.db, { id: "n-1042b", title: "Overrun recovery", content: "After err-1042, home the stage.", status: "approved" });
    const hits = (await bench.ok("search_kb", { query: "err-1042" })) as unknown as Record<string, unknown>[];
    expect(hits.map((h) => [h.id, h.score, h.source])).toEqual([
      ["n-1042", 1, "fts"],
      ["n-1042b", 1, "fts"],
    ]);
    expect(bench.bridge.callsOf("ai_embed")).toEqual([]);
  });

  it("passes the retrieval gate first: a lookup runs in an unmapped case, a diagnosis does not", async () => {
    const ctx = { ...bench.ctx, investigationId: CASES.unmapped };
    const { refusal } = await retrievalGate(ctx, "search_kb", { query: "why the stage drifts" });
    expect(await bench.refusal("search_kb", { query: "why the stage drifts" }, ctx)).toBe(refusal);
    expect((await bench.call("search_kb", { query: "stage encoder", lookup: "where the encoder sits" }, ctx)).success).toBe(true);
  });

  it("lists results for another generation last, with the note naming the case's scope", async () => {
    insertNode(bench.db, { id: "n-off-a", title: "Encoder offset table", status: "approved", metadata: { valid_generations: ["Gen A"] } });
    insertNode(bench.db, { id: "n-off-b", title: "Encoder offset limits", status: "approved", metadata: { valid_generations: ["Gen B"] } });
    const ctx = { ...bench.ctx, investigationId: CASES.unmapped };
    const answer = (await bench.ok("search_kb", { query: "encoder offset", lookup: "the encoder offsets" }, ctx)) as {
      results: Record<string, string>[];
      count: number;
      note: string;
    };
    expect(answer.results.map((r) => r.id)).toEqual(["n-off-b", "n-off-a"]);
    expect(answer.results[1].valid_for).toMatch(/^DOES NOT APPLY to this case/);
    expect(answer.count).toBe(2);
    expect(answer.note).toBe(
      "1 result is for another generation or software than this case (generation Gen B, software 5.1), marked DOES NOT APPLY and listed last.",
    );
  });
});
