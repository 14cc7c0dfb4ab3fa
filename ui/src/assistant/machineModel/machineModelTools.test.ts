// The walks over the machine model as the assistant calls them, in a mapped
// case, on the fixture's links of every causal type and origin: how each link
// reads, where it was read, the notes on thin or inferred walks, the bounds.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { insertLink, insertNode, signOut } from "../../test/fixtures";
import type { CaseBench } from "../cases/testing/caseBench";
import { openRetrievalBench } from "../testing/retrievalBench";
import { CASES } from "../testing/retrievalFixture";
import type { ToolContext } from "../tools/types";
import { causalReading, chainProvenance } from "./causalReading";
import { mechanismClassOf } from "./mechanismClasses";

let bench: CaseBench;
let db: Database;
let ctx: ToolContext;

beforeEach(() => {
  bench = openRetrievalBench();
  db = bench.db;
  ctx = { ...bench.ctx, investigationId: CASES.mapped };
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const ok = (name: string, args: Record<string, unknown>) => bench.ok(name, args, ctx);
const MANUAL = "BW300 Service Manual.pdf";

describe("the causal reading of a link", () => {
  it.each([
    ["causes", "Chiller temperature causes Stage drift"],
    ["controls", "Chiller temperature controls Stage drift"],
    ["mitigates", "Chiller temperature mitigates Stage drift (losing it lets it happen)"],
    ["depends_on", "Chiller temperature depends on Stage drift"],
    ["requires", "Chiller temperature requires Stage drift"],
    ["measured_by", "Chiller temperature is measured by Stage drift (a fault of it shows as Chiller temperature)"],
  ])("%s reads %j", (type, reading) => {
    expect(causalReading(type, "Chiller temperature", "Stage drift")).toBe(reading);
  });

  it("makes a chain as weak as its weakest hop", () => {
    expect(chainProvenance(["extracted", "taught"])).toBe("taught");
    expect(chainProvenance(["taught", "inferred", "extracted"])).toBe("inferred");
    expect(chainProvenance(["extracted"])).toBe("extracted");
  });

  it.each([
    ["Operator skipped the purge", "component", "human_procedural"],
    ["O-ring seal", "part", "sacrificial_element"],
    ["Heater overshoot", "component", "environmental"],
    ["Stage misalignment", "component", "layout_geometry"],
    ["Stage drift", "defect_class", "material_process"],
    ["Recipe loader", "sw_module", "temporal_scheduling"],
    ["Stage encoder", "component", "unclassified"],
    ["Wrong recipe loaded", "parameter", "human_procedural"],
    ["Filtering logic", "component", "unclassified"],
  ])("classes %j (%s) as %s", (name, type, expected) => {
    expect(mechanismClassOf(name, type)).toBe(expected);
  });
});

describe("upstream_causes", () => {
  it("reads depends_on, requires and measured_by against the link, each chain with where it was read", async () => {
    const answer = await ok("upstream_causes", { symptom: "Chamber pressure" });
    expect(answer).toMatchObject({ symptom: "Chamber pressure", causes_total: 5, status_line: "5 causes upstream" });
    expect(answer.by_class).toEqual({
      material_process: [{ cause: "Chamber vacuum loss", chain: "Chamber vacuum loss causes Chamber pressure", provenance: "extracted", read_in: `${MANUAL}, p.64` }],
      sacrificial_element: [
        {
          cause: "Chamber door seal",
          chain: "Chamber door seal mitigates Chamber vacuum loss (losing it lets it happen); Chamber vacuum loss causes Chamber pressure",
          provenance: "extracted",
          read_in: `${MANUAL}, p.66; ${MANUAL}, p.64`,
        },
      ],
      environmental: [
        { cause: "Chiller", chain: "Turbo pump requires Chiller; Chamber pressure depends on Turbo pump", provenance: "inferred", read_in: null },
      ],
      unclassified: [
        { cause: "Pirani gauge", chain: "Chamber pressure is measured by Pirani gauge (a fault of it shows as Chamber pressure)", provenance: "extracted", read_in: `${MANUAL}, p.62` },
        { cause: "Turbo pump", chain: "Chamber pressure depends on Turbo pump", provenance: "taught", read_in: null },
      ],
    });
  });

  it("in a mapped case names the classes with causes that the map left out", async () => {
    const answer = await ok("upstream_causes", { symptom: "E-4012 stage position error", depth: 3 });
    expect(answer.note).toBe(
      [
        "Grouped by Zelt from each cause's type and name: a guide for checking the map, not a fact.",
        "1 of 5 chains include Zelt's own inference; verify them before relying on them.",
        "The mechanism map has nothing in material_process (the graph lists Stage drift); environmental (the graph lists Chiller temperature, Chiller). Add these, or say why they cannot apply.",
      ].join(" "),
    );
    // measured_by is followed on the first level only: Stage drift is measured by the encoder, but the encoder is reached another way.
    const causes = Object.values(answer.by_class as Record<string, { cause: string }[]>).flat().map((c) => c.cause);
    expect(causes.sort()).toEqual(["Chiller", "Chiller temperature", "Interferometer laser", "Stage drift", "Stage encoder"]);
  });

  it("says when the map has every class, and when nothing leads to the symptom", async () => {
    db.prepare("UPDATE investigations SET mechanism_map = json_set(mechanism_map, '$.mechanisms[0].mechanism_class', 'material_process') WHERE id = ?").run(CASES.mapped);
    expect((await ok("upstream_causes", { symptom: "E-4012 stage position error", depth: 1 })).note).toMatch(/Every class with causes here is in the mechanism map\.$/);
    expect(await ok("upstream_causes", { symptom: "Chiller" })).toEqual({
      symptom: "Chiller",
      causes: [],
      note: "No causal edges lead to this in the machine model yet. Causes come from the documents as they are read; reason from first principles and say so.",
    });
  });

  it("takes no closest name: a miss lists the candidates", async () => {
    expect(await bench.refusal("upstream_causes", { symptom: "Chamber pres" }, ctx)).toMatch(/^No node is named Chamber pres\. Closest: "Chamber pressure"/);
  });

  it("stops at 40 causes and says the walk was cut", async () => {
    insertNode(db, { id: "hub", title: "Overlay error", node_type: "defect_class", status: "approved" });
    for (let i = 0; i < 45; i++) {
      insertNode(db, { id: `src${i}`, title: `Source ${String(i).padStart(2, "0")}`, node_type: "component", status: "approved" });
      insertLink(db, { id: `lh${String(i).padStart(2, "0")}`, source_node_id: `src${i}`, target_node_id: "hub", link_type: "causes", origin: "extraction" });
    }
    const answer = await ok("upstream_causes", { symptom: "Overlay error" });
    expect(answer.causes_total).toBe(40);
    expect(answer.note).toContain("The walk stopped at 40 nodes, so this is not everything: walk again from a specific one, or with less depth.");
  });
});

describe("predict", () => {
  it("lists the observable effects first, each with how to see it", async () => {
    const answer = await ok("predict", { cause: "Interferometer laser", hypothesis: "h2", depth: 2 });
    expect(answer).toMatchObject({ cause: "Interferometer laser", hypothesis: "H2", status_line: "2 effects predicted" });
    expect(answer.effects).toEqual([
      {
        effect: "E-4012 stage position error",
        kind: "error_code",
        observable: true,
        observe_via: null,
        chain: "Interferometer laser causes Stage encoder; E-4012 stage position error depends on Stage encoder",
        provenance: "inferred",
        read_in: `${MANUAL}, p.44`,
        depth: 2,
      },
      { effect: "Stage encoder", kind: "component", observable: false, observe_via: null, chain: "Interferometer laser causes Stage encoder", provenance: "inferred", read_in: null, depth: 1 },
    ]);
    expect(answer.note).toBe(
      "Each effect is a test: if Interferometer laser is the cause, the observable ones should be seen too; one clearly absent argues against it. Chains marked inferred are Zelt's own reasoning; verify them.",
    );
  });

  it("names the node that measures an effect", async () => {
    const answer = await ok("predict", { cause: "Chamber vacuum loss", depth: 1 });
    expect(answer.effects).toEqual([expect.objectContaining({ effect: "Chamber pressure", observable: true, observe_via: "Pirani gauge" })]);
  });

  it("says when nothing follows from the cause", async () => {
    expect((await ok("predict", { cause: "E-4012 stage position error" })).note).toBe(
      "No effects of this are recorded in the machine model yet; derive the expected effects from first principles and say so.",
    );
  });
});

describe("traverse_causal", () => {
  it("walks both ways, an upstream hop marked, every hop with its rationale and provenance", async () => {
    const answer = await ok("traverse_causal", { entity: "Stage drift", depth: 1 });
    expect(answer).toMatchObject({ entity: "Stage drift", direction: "both" });
    expect(answer.chains).toEqual([
      { depth: 1, from: "Chiller temperature", relation: "causes", to: "Stage drift", rationale: "causes (extraction)", provenance: "extracted", read_in: `${MANUAL}, p.13`, note: "upstream" },
      { depth: 1, from: "Stage drift", relation: "causes", to: "E-4012 stage position error", rationale: "causes (extraction)", provenance: "extracted", read_in: `${MANUAL}, p.44` },
      { depth: 1, from: "Stage drift", relation: "is measured by", to: "Stage encoder", rationale: "measured_by (consolidation)", provenance: "inferred", read_in: null, note: "upstream" },
    ]);
    expect(answer.note).toBe(
      'Used "Stage drift" (Beamwriter 300) [id n-drift]. The same name is also on other machines: "Stage drift" (Phoenix 9) [id n-px-drift]. Call again with an id to use one of those.',
    );
  });

  it("reads a depends_on link against its direction: what an entity depends on is upstream of it", async () => {
    const down = await ok("traverse_causal", { entity: "Chamber pressure", direction: "downstream", depth: 1 });
    expect(down.chains).toEqual([]);
    const up = await ok("traverse_causal", { entity: "Chamber pressure", direction: "upstream", depth: 1 });
    expect((up.chains as { from: string; relation: string; to: string }[]).map((h) => `${h.from} ${h.relation} ${h.to}`)).toEqual([
      "Chamber vacuum loss causes Chamber pressure",
      "Chamber pressure is measured by Pirani gauge",
      "Chamber pressure depends on Turbo pump",
    ]);
  });

  it.each([
    ["Interferometer laser", "downstream", 1, "No documented causal path from this entity: all 1 hops are Zelt's own inference, not read in a document. Treat them as candidates to verify. Only 1 causal edge is recorded around this entity (0 documented). This is not a complete picture of its causes."],
    ["Pirani gauge", "both", 1, "Only 1 causal edge is recorded around this entity (1 documented). This is not a complete picture of its causes."],
    ["Chamber door seal", "both", 2, "Only 2 causal edges are recorded around this entity (2 documented). This is not a complete picture of its causes."],
  ])("notes a thin walk from %s", async (entity, direction, depth, note) => {
    expect((await ok("traverse_causal", { entity, direction, depth })).note).toBe(note);
  });

  it("says when no causal edge touches the entity, and starts from the closest name", async () => {
    const answer = await ok("traverse_causal", { entity: "recalibration procedure" });
    expect(answer).toMatchObject({ entity: "Stage recalibration procedure", chains: [] });
    expect(answer.note).toBe(
      'No causal edges recorded for this entity yet. Causal links come from document extraction; consider read_document_region on the relevant error/troubleshooting section, or reason from first principles and say so. Nothing is named "recalibration procedure"; started from the closest name "Stage recalibration procedure" (Beamwriter 300) [id n-proc].',
    );
  });
});

describe("find_related and find_path", () => {
  it("finds what an entity links to, level by level, and says which types exist when a filter finds none", async () => {
    const answer = await ok("find_related", { entity: "Stage drift" });
    expect(answer.start).toEqual({ id: "n-drift", title: "Stage drift", node_type: "defect_class" });
    expect((answer.relations as { link_type: string }[]).map((r) => r.link_type)).toEqual(["causes", "causes", "measured_by", "resolves", "references"]);
    expect(answer.note).toMatch(/^Used "Stage drift" \(Beamwriter 300\) \[id n-drift\]\. The same name is also on other machines: "Stage drift" \(Phoenix 9\)/);
    const two = await ok("find_related", { entity: "Chiller", depth: 2 });
    expect((two.relations as { depth: number }[]).map((r) => r.depth)).toEqual([1, 1, 2, 2]);
    expect(await ok("find_related", { entity: "Chiller", link_type: "connects_to" })).toMatchObject({
      relations: [],
      note: 'No "connects_to" links from this entity. Link types present: controls, requires. Retry without link_type or with one of these.',
    });
  });

  it("writes each step as an arrow along or against its link", async () => {
    expect(await ok("find_path", { from_entity: "Pirani gauge", to_entity: "Turbo pump" })).toEqual({
      from: "Pirani gauge",
      to: "Turbo pump",
      hops: 2,
      path: ["Pirani gauge <-[measured_by]- Chamber pressure", "Chamber pressure -[depends_on]-> Turbo pump"],
    });
    expect((await ok("find_path", { from_entity: "Chiller", to_entity: "E-4012 stage position error" })).path).toEqual([
      "Chiller -[controls]-> Chiller temperature",
      "Chiller temperature -[causes]-> Stage drift",
      "Stage drift -[causes]-> E-4012 stage position error",
    ]);
  });

  it("says when no chain joins them, and which end it could not find", async () => {
    expect((await ok("find_path", { from_entity: "Stage drift", to_entity: "Check the chiller flow before recalibrating the stage" })).path).toBeNull();
    expect(await bench.refusal("find_path", { from_entity: "Flux capacitor", to_entity: "Stage drift" }, ctx)).toBe(
      "from_entity: No node is named Flux capacitor, and nothing close. Try search_kb with other words.",
    );
  });
});
