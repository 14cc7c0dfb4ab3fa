// The search and case-focus filters over a small machine model: the levels
// of relevance they give, and that they keep every node and edge.
import { describe, expect, it } from "vitest";

import { graphEdge as edge, graphNode as node } from "../../test/graphParts";
import type { GraphData } from "./graphData";
import { applyInvestigationFilter, applySearchFilter } from "./graphFilters";

// litho ─ nxt ─ stage ─ sensor (the hierarchy), nikon beside nxt; knowledge filed on the machines; one case.
const model: GraphData = {
  nodes: [
    node("litho", "Lithography", "equipment", { nodeType: "category" }),
    node("nxt", "TWINSCAN NXT", "equipment", { nodeType: "tool_family" }),
    node("stage", "Wafer stage", "equipment", { nodeType: "subsystem" }),
    node("sensor", "Level sensor", "equipment", { nodeType: "component" }),
    node("nikon", "Nikon NSR", "equipment", { nodeType: "tool_model" }),
    node("laser", "Laser source", "kb_node", { nodeType: "component", sourceSection: "4.2 Illumination" }),
    node("overrun", "ERR-1042 stage overrun", "error_code", { nodeType: "error_code", summary: "Seen after a warm start" }),
    node("case", "Stage overrun at night", "investigation"),
  ],
  edges: [
    edge("litho", "nxt", "parent_child"),
    edge("nxt", "stage", "parent_child"),
    edge("stage", "sensor", "parent_child"),
    edge("litho", "nikon", "parent_child"),
    edge("laser", "nxt", "categorized"),
    edge("overrun", "stage", "categorized"),
    edge("laser", "overrun", "causes"),
    edge("case", "overrun", "evidence"),
  ],
};

const relevance = (data: GraphData) => Object.fromEntries(data.nodes.map((n) => [n.id, n.relevance]));

describe("the search filter", () => {
  it("lights a matched machine, its subtree, its parents and its other neighbours, and fades the rest", () => {
    expect(relevance(applySearchFilter(model, "twinscan"))).toEqual({
      nxt: 1,
      stage: 0.85,
      sensor: 0.85,
      litho: 0.7,
      laser: 0.6,
      nikon: 0.08,
      overrun: 0.08,
      case: 0.08,
    });
  });

  it.each([
    ["the label", "LASER", ["laser"]],
    ["the summary", "warm start", ["overrun"]],
    ["the node type", "tool_model", ["nikon"]],
    ["the source section", "illumination", ["laser"]],
  ])("matches %s, case-insensitively", (_, text, matched) => {
    const lit = applySearchFilter(model, text).nodes.filter((n) => n.relevance === 1).map((n) => n.id);
    expect(lit).toEqual(matched);
  });

  it("adds the ids the knowledge search found to the text matches", () => {
    const result = relevance(applySearchFilter(model, "nothing like it", ["case"]));
    expect(result.case).toBe(1);
    expect(result.overrun).toBe(0.6);
    expect(result.laser).toBe(0.08);
  });

  it("keeps the nodes and edges and leaves the data it was given alone", () => {
    const result = applySearchFilter(model, "stage");
    expect(result.nodes.map((n) => n.id)).toEqual(model.nodes.map((n) => n.id));
    expect(result.edges).toBe(model.edges);
    expect(model.nodes.every((n) => n.relevance === 1)).toBe(true);
  });

  it("walks a hierarchy that loops without hanging", () => {
    const loop: GraphData = {
      nodes: [node("a", "Alpha", "equipment"), node("b", "Beta", "equipment")],
      edges: [edge("a", "b", "parent_child"), edge("b", "a", "parent_child")],
    };
    expect(relevance(applySearchFilter(loop, "alpha"))).toEqual({ a: 1, b: 0.85 });
  });
});

describe("the case focus", () => {
  it("gives the case 1, its neighbours 0.9, theirs 0.5 and the rest 0.05", () => {
    expect(relevance(applyInvestigationFilter(model, "case"))).toEqual({
      case: 1,
      overrun: 0.9,
      laser: 0.5,
      stage: 0.5,
      nxt: 0.05,
      litho: 0.05,
      sensor: 0.05,
      nikon: 0.05,
    });
  });
});
