// The three colourings: by type from the table, by document from a hash of
// its id, by equipment from the cluster's hue made paler with depth.
import { afterEach, describe, expect, it } from "vitest";

import type { GraphNode } from "../foundation/stores/graphStore";
import { clusterHsl, documentColor, equipmentColor, forgetClusterHues, nodeColor } from "./colors";
import { linkRotation, textHash } from "./textHash";

afterEach(forgetClusterHues);

const node = (metadata: Partial<GraphNode["metadata"]>, cluster = "c"): GraphNode => ({
  id: "n",
  label: "n",
  type: "kb_node",
  cluster,
  size: 4,
  relevance: 1,
  metadata: { connectionCount: 0, ...metadata },
});

describe("colouring by document", () => {
  it("takes the hue from the id's hash", () => {
    // "doc-1": h = 100 ("d"), 100·31 + 111 = 3211, 3211·31 + 99 = 99640, 99640·31 + 45 = 3088885,
    // 3088885·31 + 49 = 95755484; 95755484 mod 360 = 164.
    expect(textHash("doc-1")).toBe(95755484);
    expect(documentColor("doc-1")).toBe("hsl(164, 60%, 48%)");
  });

  it("wraps the hash at 32 bits and uses its magnitude", () => {
    // Past 2^31 the sum wraps negative: -117061963, whose magnitude mod 360 is 43.
    expect(textHash("doc_1712345678901_k3j9x0qa")).toBe(-117061963);
    expect(documentColor("doc_1712345678901_k3j9x0qa")).toBe("hsl(43, 60%, 48%)");
  });

  it("falls back to the cluster, and to grey without either", () => {
    expect(nodeColor(node({}, "doc-1"), "document", { cluster: "x", depth: 0 })).toBe("hsl(164, 60%, 48%)");
    expect(nodeColor(node({}, ""), "document", { cluster: "x", depth: 0 })).toBe("hsl(220, 10%, 55%)");
  });
});

describe("colouring by type", () => {
  it.each([
    ["error_code", "hsl(0, 70%, 50%)"],
    ["figure", "#8b8b94"],
    ["expert_statement", "hsl(175, 35%, 40%)"],
    ["tool_model", "hsl(220, 10%, 55%)"],
    [undefined, "hsl(220, 10%, 55%)"],
    ["constructor", "hsl(220, 10%, 55%)"],
  ])("%s is %s", (nodeType, color) => {
    expect(nodeColor(node({ nodeType }), "type", { cluster: "x", depth: 0 })).toBe(color);
  });
});

describe("colouring by equipment", () => {
  it.each([
    ["lithography", 0, "hsl(215, 75%, 48%)"],
    ["Lithography", 2, "hsl(215, 69%, 52%)"],
    ["lithography", 4, "hsl(215, 63%, 56%)"],
    ["lithography", 9, "hsl(215, 63%, 56%)"], // four levels at most
    ["deposition", 3, "hsl(38, 71%, 51%)"],
    ["shared", 4, "hsl(220, 15%, 60%)"], // lightness stops at 60; the grey keeps its low saturation
    ["uncategorized", 1, "hsl(220, 10%, 52%)"],
  ])("%s at depth %i is %s", (cluster, depth, color) => {
    expect(equipmentColor(cluster, depth)).toBe(color);
  });

  it("gives unknown clusters golden-angle hues in the order they are first coloured, case-insensitively", () => {
    expect(["Alpha", "Beta", "ALPHA", "Gamma", "Delta"].map((name) => clusterHsl(name))).toEqual([
      { h: 0, s: 65, l: 48 },
      { h: 137.508, s: 65, l: 48 },
      { h: 0, s: 65, l: 48 },
      { h: 275.016, s: 65, l: 48 },
      { h: expect.closeTo(52.524, 9), s: 65, l: 48 },
    ]);
  });
});

it("turns a link by the hash of its ends, the same each time", () => {
  const turn = linkRotation("a", "b");
  expect(turn).toBe((Math.abs(textHash("a-b")) % 628) / 100);
  expect(turn).toBeGreaterThanOrEqual(0);
  expect(turn).toBeLessThan(6.28);
  expect(linkRotation("a", "b")).toBe(turn);
});
