// @vitest-environment jsdom
// One conversation as the model would hold it: a case opened on the fixture's
// stage drift, a search refused before the map and a lookup let through and
// logged, the map made, then a ranked search and a causal walk with their
// tiers, reasons and provenance, and a design frame carried into the prompt.
import { afterEach, beforeEach, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { signOut } from "../../test/fixtures";
import type { CaseBench } from "../cases/testing/caseBench";
import { readFrame } from "../frames/frameStore";
import { frameBlock } from "../frames/frameText";
import { openRetrievalBench } from "../testing/retrievalBench";
import { CASES, SESSION } from "../testing/retrievalFixture";
import { parseGateLog } from "./gateLog";
import { FRAME_EXCEPTION, LOOKUP_EXCEPTION, gateText } from "./gateTexts";
import { retrievalGate } from "./retrievalGate";

let bench: CaseBench;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 0, 15, 9), toFake: ["Date"] });
  bench = openRetrievalBench();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it("a case is searched only after its map, with lookups logged before it and a frame carried in every turn", async () => {
  const { ctx, db } = bench;
  const opened = await bench.ok("open_investigation", { title: "Stage drift after service" });
  expect(opened).toMatchObject({ id: CASES.unmapped, reused: true });
  expect(ctx.investigationId).toBe(CASES.unmapped);

  expect((await retrievalGate(ctx, "search_kb", { query: "stage drift causes" })).refusal).toBe(`${gateText(null)} ${LOOKUP_EXCEPTION} ${FRAME_EXCEPTION}`);
  expect(await bench.refusal("search_materials", { query: "stage drift causes" })).toBe(`${gateText(null)} ${LOOKUP_EXCEPTION} ${FRAME_EXCEPTION}`);
  const lookup = await bench.ok("search_materials", { query: "stage recalibration", lookup: "Where the stage recalibration procedure is" });
  expect(lookup.results).toContainEqual(expect.objectContaining({ tier: "documented", title: "Stage recalibration procedure" }));
  const logged = parseGateLog(db.prepare("SELECT gate_log FROM investigations WHERE id = ?").pluck().get(CASES.unmapped));
  expect(logged).toEqual([expect.objectContaining({ kind: "lookup", tool: "search_materials", detail: "Where the stage recalibration procedure is", session: SESSION })]);

  await bench.ok("map_mechanisms", {
    mechanisms_json: JSON.stringify([
      { mechanism_class: "environmental", description: "The chiller lets the stage warm", knowledge_needs: ["the chiller's setpoint"] },
      { mechanism_class: "parameter", description: "A stage gain set too low", knowledge_needs: [] },
      { mechanism_class: "sacrificial_element", description: "The encoder's reading head wears", knowledge_needs: [] },
    ]),
  });

  const found = await bench.ok("search_materials", { query: "stage drift" });
  expect(found).not.toHaveProperty("gate_note");
  expect((found.results as Record<string, unknown>[]).slice(0, 3)).toEqual([
    expect.objectContaining({ tier: "documented", title: "Stage drift", where: "BW300 Service Manual.pdf p.12", reason: "its words match in the title", pages: [12, 12] }),
    expect.objectContaining({ tier: "case", title: "Stage drift at night", where: "concluded, confirmed" }),
    expect.objectContaining({ tier: "documented", title: "Stage drift", where: "Phoenix 9 Datasheet.pdf p.2" }),
  ]);

  const walk = await bench.ok("traverse_causal", { entity: "Chiller temperature", direction: "downstream" });
  expect(walk.chains).toEqual([
    expect.objectContaining({ depth: 1, from: "Chiller temperature", relation: "causes", to: "Stage drift", provenance: "extracted", read_in: "BW300 Service Manual.pdf, p.13" }),
    expect.objectContaining({ depth: 2, from: "Stage drift", relation: "causes", to: "E-4012 stage position error", provenance: "extracted", read_in: "BW300 Service Manual.pdf, p.44" }),
  ]);

  const framed = await bench.ok("frame_design", {
    question: "Should the stage get a second temperature sensor?",
    options_json: JSON.stringify([{ name: "Add a sensor at the stage" }, { name: "Log the chiller instead" }, { name: "Keep it as it is" }]),
    constraints_json: '["No new cabling through the chamber wall"]',
    criteria_json: '[{"name":"Diagnostic value","weight":3},{"name":"Cost","weight":1}]',
    knowledge_needs_json: '["How fast the stage follows the chiller"]',
  });
  // The case is mapped now: the frame carries no searches, and says nothing about the map.
  expect(framed.note).not.toContain("mechanism map");
  const frame = await readFrame(SESSION);
  expect(frame).toMatchObject({ mode: "design", case_id: CASES.unmapped });
  const block = frameBlock(frame!);
  expect(block).toContain("Question: Should the stage get a second temperature sensor?");
  expect(block).toContain("3. Keep it as it is (doing nothing, the baseline)");
  expect(block).toContain("- Diagnostic value (75%)");
});
