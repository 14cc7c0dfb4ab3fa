import { describe, expect, it } from "vitest";

import { completenessText, contractCompleteness, contractGaps, contractSummary, type ContractNode } from "./completeness";
import { contractGuide } from "./contractGuide";
import { contractMetadata } from "./contractMetadata";

describe("contractMetadata", () => {
  it.each([
    ["a non-object", "procedure", "goal: x", {}],
    ["a list given as one value, a text given as a list", "procedure", { steps: "Vent", goal: ["Open", "the door"] }, { steps: ["Vent"], goal: "Open; the door" }],
    ["numbers and booleans in lists, blanks dropped", "procedure", { hazards: [" vacuum ", "", 5, true, null] }, { hazards: ["vacuum", "5", "true"] }],
    ["reserved keys and keys of no contract", "procedure", { origin: "x", section: "y", colour: "red", goal: " g " }, { goal: "g" }],
    ["a type without fields keeps only applicability", "lesson", { goal: "x", valid_for: { generations: "B" } }, { valid_generations: ["B"] }],
    ["an unknown type likewise", "gizmo", { function: "x" }, {}],
    [
      "applicability from valid_for",
      "component",
      { valid_for: { generations: ["B", " ", "C"], software_from: 4.2, software_to: " 5.0 ", options: "cooling" } },
      { valid_generations: ["B", "C"], valid_software_from: "4.2", valid_software_to: "5.0", valid_options: ["cooling"] },
    ],
    ["empty applicability is left out", "component", { valid_for: { generations: [], software_from: "" } }, {}],
  ])("%s", (_story, type, metadata, expected) => {
    expect(contractMetadata(type, metadata)).toEqual(expected);
  });

  it("cuts to the limits", () => {
    const out = contractMetadata("procedure", {
      steps: Array.from({ length: 20 }, (_, i) => `${i}`.padEnd(700, "s")),
      goal: "g".repeat(900),
      valid_for: { generations: Array.from({ length: 10 }, (_, i) => `G${i}`.padEnd(80, "x")), software_from: "9".repeat(50) },
    });
    expect((out.steps as string[]).map((s) => s.length)).toEqual(Array(12).fill(500));
    expect((out.goal as string).length).toBe(500);
    expect((out.valid_generations as string[]).map((s) => s.length)).toEqual(Array(8).fill(60));
    expect((out.valid_software_from as string).length).toBe(40);
  });
});

describe("contractCompleteness", () => {
  it.each([
    ["a lesson has nothing required", "lesson", {}, [], 1, 0, 0, 0],
    ["an unknown type", "gizmo", {}, [], 1, 0, 0, 0],
    ["an error code with its fields and its cause", "error_code", { symptom: "beeps", remedy: "reset" }, [{ linkType: "causes", direction: "in" }], 1, 3, 3, 3],
    ["a cause in the wrong direction does not count", "error_code", { symptom: "beeps", remedy: "reset" }, [{ linkType: "causes", direction: "out" }], 2 / 3, 3, 2, 4],
    ["blank text and an empty list are missing", "troubleshooting", { symptom: "  ", checks: [] }, [{ linkType: "resolves", direction: "out" }], 1 / 3, 3, 1, 3],
    ["a warning half described", "warning", { condition: "hot" }, [], 1 / 2, 2, 1, 2],
  ])("%s", (_story, type, metadata, links, score, requiredTotal, requiredPresent, gaps) => {
    const c = contractCompleteness(type, metadata, links as never);
    expect([c.score, c.requiredTotal, c.requiredPresent, c.gaps.length]).toEqual([score, requiredTotal, requiredPresent, gaps]);
  });
});

const contractNode = (id: string, nodeType: string, metadata: Record<string, unknown> = {}, degree = 0): ContractNode => ({
  id,
  title: id,
  nodeType,
  metadata,
  links: [],
  degree,
});

describe("gaps and summaries", () => {
  it("ranks the required gaps by priority and connection", () => {
    const gaps = contractGaps([
      contractNode("Stage warning", "warning", { condition: "hot" }),
      contractNode("E42", "error_code", { symptom: "beeps", remedy: "reset" }, 3),
      contractNode("Lens", "component", {}, 0),
    ]);
    expect(gaps.map((g) => [g.node.id, g.gap.key, Number(g.rank.toFixed(3))])).toEqual([
      ["E42", "causes", Number((10 * (1 + Math.log(4))).toFixed(3))],
      ["Lens", "function", 6],
      ["Stage warning", "consequence", 5],
    ]);
    expect(gaps[0].question).toBe("The documents describe \"E42\" but not what causes it. Do you know?");
    expect(gaps[0].sourceHint).toBeUndefined();
    expect(contractGaps([contractNode("Beam", "specification", { unit: "nA", applies_to: "gun" })])[0]).toMatchObject({
      question: "The documents describe \"Beam\" but not its value. Do you know?",
      sourceHint: "spec tables and datasheets",
    });
  });

  const summary = (nodes: ContractNode[]) => completenessText(contractSummary(nodes));
  it.each([
    ["no contract nodes", [contractNode("l", "lesson"), contractNode("p", "principle")], ""],
    ["the lowest type among those with two nodes", [
      contractNode("w1", "warning", { condition: "a" }),
      contractNode("w2", "warning", { condition: "a" }),
      contractNode("s", "subsystem"),
    ], "contract completeness 33% (warnings: 50% complete)"],
    ["a type with one node is not named", [contractNode("s", "subsystem"), contractNode("c", "component", { function: "f" })], "contract completeness 50%"],
    ["complete types are not named", [
      contractNode("c1", "component", { function: "f" }),
      contractNode("c2", "component", { function: "f" }),
    ], "contract completeness 100%"],
    ["an unnamed plural", [
      contractNode("f1", "figure", { caption: "c" }),
      contractNode("f2", "figure", { caption: "c" }),
    ], "contract completeness 50% (figure: 50% complete)"],
  ])("%s", (_story, nodes, text) => {
    expect(summary(nodes)).toBe(text);
  });

  it("counts per type, most numerous first", () => {
    const s = contractSummary([
      contractNode("s", "subsystem"),
      contractNode("c1", "component", { function: "f" }),
      contractNode("c2", "component"),
      contractNode("l", "lesson"),
    ]);
    expect(s).toEqual({
      score: 1 / 3,
      contractNodes: 3,
      byType: [
        { nodeType: "component", count: 2, avgScore: 0.5 },
        { nodeType: "subsystem", count: 1, avgScore: 0 },
      ],
    });
  });
});

describe("contractGuide", () => {
  it("lists every type with fields, figures aside, then the applicability line", () => {
    expect(contractGuide()).toBe(
      [
        "error_code: symptom*, remedy*, affected_subsystem, signals_measured[]",
        "troubleshooting: symptom*, checks[]*, resolution",
        "procedure: goal*, steps[]*, preconditions[], verification, effort, interlocks[], downtime, performed_by, hazards[]",
        "specification: value*, unit*, tolerance, applies_to*, conditions",
        "parameter: meaning*, range, default, set_where, affects, governing_relation",
        "component: function*, location, interfaces[], failure_modes[]",
        "defect_class: signature*, detection",
        "warning: condition*, consequence*",
        "signal: meaning*, units, nominal",
        "sw_module: function*, inputs[], outputs[]",
        "subsystem: function*",
        "principle: governing_relation",
        "Any node type may also carry valid_for {generations[], software_from, software_to, options[]}, only when the pages restrict the statement to some generations, software versions or options (for example: generation B only; from software 4.2; with the cooling option). Omit valid_for when the pages state no restriction.",
      ].join("\n"),
    );
  });
});
