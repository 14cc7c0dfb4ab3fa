// Which machine a node belongs to and how deep it sits, over small graphs
// written out by hand, cycles and an endless-looking chain among them.
import { describe, expect, it } from "vitest";

import type { GraphData, GraphEdge, GraphNode } from "../foundation/stores/graphStore";
import { machinePlaces, MAX_WALK_STEPS } from "./clusters";

const node = (id: string, nodeType?: string, label = id): GraphNode => ({
  id,
  label,
  type: nodeType && !["component", "fact"].includes(nodeType) ? "equipment" : "kb_node",
  cluster: id,
  size: 4,
  relevance: 1,
  metadata: { nodeType, connectionCount: 0 },
});
const child = (parent: string, c: string): GraphEdge => ({ source: parent, target: c, type: "parent_child", weight: 0.8 });
const filed = (n: string, machine: string): GraphEdge => ({ source: n, target: machine, type: "categorized", weight: 0.4 });

const places = (data: GraphData) => Object.fromEntries([...machinePlaces(data)].map(([id, p]) => [id, `${p.cluster}@${p.depth}`]));

describe("machine clusters", () => {
  it("names machines by themselves, lets groups take what their machines agree on, and files the rest under them", () => {
    const data: GraphData = {
      nodes: [
        node("etch", "category", "Etch"),
        node("vendor", "vendor", "Lam"),
        node("kiyo", "tool_model", "Kiyo"),
        node("chamber", "subsystem"),
        node("rf", "component"),
        node("litho", "category", "Lithography"),
        node("nxt", "tool_family", "NXT"),
        node("nsr", "tool_model", "NSR"),
        node("fact", "fact"),
        node("loose", "fact"),
      ],
      edges: [
        child("etch", "vendor"),
        child("vendor", "kiyo"),
        child("kiyo", "chamber"),
        child("litho", "nxt"),
        child("litho", "nsr"),
        filed("rf", "chamber"),
        filed("fact", "litho"),
      ],
    };
    expect(places(data)).toEqual({
      etch: "Kiyo@0",
      vendor: "Kiyo@1",
      kiyo: "Kiyo@2",
      chamber: "Kiyo@3",
      rf: "Kiyo@4", // one step below the machine it is filed on
      litho: "shared@0", // its tool models disagree
      nxt: "NXT@1",
      nsr: "NSR@1",
      fact: "shared@1",
      loose: "uncategorized@0",
    });
  });

  it("makes a group with no machine below it, or only shared ones, shared", () => {
    const data: GraphData = {
      nodes: [node("top", "category"), node("mid", "category"), node("part", "component")],
      edges: [child("top", "mid"), child("mid", "part")],
    };
    expect(places(data)).toEqual({ top: "shared@0", mid: "shared@1", part: "shared@2" });
  });

  it("ends a parent cycle as uncategorized and returns", () => {
    const data: GraphData = {
      nodes: [node("a", "category"), node("b", "tool_model", "B"), node("c", "component"), node("d", "component")],
      edges: [child("a", "b"), child("b", "c"), child("c", "a"), child("c", "d")],
    };
    const result = machinePlaces(data);
    for (const id of ["a", "b", "c", "d"]) expect(result.get(id)?.cluster).toBe("uncategorized");
    for (const { depth } of result.values()) expect(depth).toBeLessThanOrEqual(MAX_WALK_STEPS);
  });

  it("stops a walk up a chain deeper than 64 steps", () => {
    const ids = Array.from({ length: 200 }, (_, i) => `p${i}`);
    const data: GraphData = {
      nodes: [node("top", "tool_model", "Top"), ...ids.map((id) => node(id, "component"))],
      edges: [child("top", "p0"), ...ids.slice(1).map((id, i) => child(ids[i], id))],
    };
    const result = machinePlaces(data);
    expect(result.get("p10")).toEqual({ cluster: "Top", depth: 11 });
    expect(result.get("p199")).toEqual({ cluster: "uncategorized", depth: MAX_WALK_STEPS });
  });
});
