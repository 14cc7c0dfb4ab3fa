import { describe, expect, it } from "vitest";

import { buildAdditionsMd } from "./additions";
import { areaSlug } from "./areaSlug";
import { documentSubject, machineNameForMerge, machineNameFromIdentity } from "./machineNames";
import { HEAD_TRIM_NOTE, planRootOverflow, TAIL_TRIM_NOTE, trimToAreaCap } from "./overflow";
import { rankAreasByOverlap } from "./overlap";
import { appendPendingAdditions } from "./pending";
import { ensureReferenceLine, repairReferences } from "./references";
import { joinMdSections, splitMdSections } from "./sections";

describe("areaSlug", () => {
  it.each([
    ["BW300 Vacuum Pumps", "acme-bw300", "vacuum-pump"],
    ["Series", undefined, "series"],
    ["?!  -- ...", undefined, "area"],
    ["Acme BW300", "acme-bw300", "bw300"],
    ["Batteries", undefined, "battery"],
    ["Switches", undefined, "switch"],
    ["Brushes", undefined, "brush"],
    ["Boxes", undefined, "box"],
    ["Glass", undefined, "glass"],
    ["Status", undefined, "status"],
    ["Analysis", undefined, "analysis"],
    ["Servo Series", undefined, "servo-series"],
    ["Gas Lines", undefined, "gas-line"],
    ["Pins", undefined, "pins"],
    ["Bits", undefined, "bits"],
    ["Error Codes", undefined, "error-code"],
  ])("%s (key %s) gives %s", (title, key, slug) => {
    expect(areaSlug(title, key)).toBe(slug);
  });

  it("cuts at 48 characters and drops the hyphen left at the cut", () => {
    const slug = areaSlug("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    expect(slug).toBe("alpha-beta-gamma-delta-epsilon-zeta-eta-theta-io");
    expect(slug.length).toBeLessThanOrEqual(48);
    expect(areaSlug("a".repeat(47) + " pumps")).toBe("a".repeat(47));
  });
});

describe("sections", () => {
  it("split and join give the text back", () => {
    const text = "intro\n\n## A\none\n## B\n### sub\ntwo\n";
    const sections = splitMdSections(text);
    expect(sections.map((s) => s.heading)).toEqual([null, "A", "B"]);
    expect(joinMdSections(sections)).toBe(text);
  });
});

describe("planRootOverflow", () => {
  const section = (h: string, size: number) => `## ${h}\n${"x".repeat(size - h.length - 4)}`;
  const root = [section("A", 3000), section("B", 3000), section("C", 2998)].join("\n");

  it("spills only C, which brings the root under budget; A (first) and B (pinned) stay", () => {
    expect(root.length).toBe(9000);
    const plan = planRootOverflow(root, ["b"]);
    expect(plan.spilled.map((s) => s.heading)).toEqual(["C"]);
    expect(plan.kept.length).toBeLessThan(8000);
    expect(plan.kept).toBe([section("A", 3000), section("B", 3000)].join("\n"));
  });

  it("keeps A and B even when the root stays over budget", () => {
    const big = [section("A", 5000), section("B", 5000), section("C", 100)].join("\n");
    expect(planRootOverflow(big, ["B"]).spilled.map((s) => s.heading)).toEqual(["C"]);
  });

  it("keeps the Sub-indexes and a text within budget", () => {
    const withRefs = [section("A", 3000), section("C", 3000), section("Sub-Indexes", 3000)].join("\n");
    expect(planRootOverflow(withRefs, []).spilled.map((s) => s.heading)).toEqual(["C"]);
    expect(planRootOverflow("## A\nshort", [])).toEqual({ kept: "## A\nshort", spilled: [] });
  });
});

describe("trimToAreaCap", () => {
  const paragraphs = Array.from({ length: 30 }, (_, i) => `p${i} ${"y".repeat(95)}`).join("\n\n");

  it("keeps the head, cut at a blank line, with its note", () => {
    const out = trimToAreaCap(paragraphs, 1000, "head");
    expect(out.length).toBeLessThanOrEqual(1000);
    expect(out.startsWith("p0 ")).toBe(true);
    expect(out.endsWith(`\n\n${HEAD_TRIM_NOTE}`)).toBe(true);
    expect(out.slice(0, -HEAD_TRIM_NOTE.length).trimEnd().endsWith("y")).toBe(true);
  });

  it("keeps the tail, from a blank line, behind its note", () => {
    const out = trimToAreaCap(paragraphs, 1000, "tail");
    expect(out.length).toBeLessThanOrEqual(1000);
    expect(out.startsWith(`${TAIL_TRIM_NOTE}\n\np`)).toBe(true);
    expect(out.endsWith(`p29 ${"y".repeat(95)}`)).toBe(true);
  });

  it("leaves a text within the cap alone", () => {
    expect(trimToAreaCap("short", 1000, "head")).toBe("short");
  });
});

describe("ensureReferenceLine", () => {
  it.each([
    ["adds a Sub-indexes section at the end", "## Overview\ntext", "## Overview\ntext\n\n## Sub-indexes\n- [[index:vacuum-pump]] Vacuum pumps"],
    ["appends to the Sub-indexes section", "## Sub-indexes\n- [[index:rf]] RF\n\n## Lessons\nx", "## Sub-indexes\n- [[index:rf]] RF\n- [[index:vacuum-pump]] Vacuum pumps\n\n## Lessons\nx"],
    ["keeps a text that refers to the area under another spelling", "See [[index:Vacuum Pumps]].", "See [[index:Vacuum Pumps]]."],
  ])("%s", (_case, text, expected) => {
    expect(ensureReferenceLine(text, "vacuum-pump", "Vacuum pumps", "acme-bw300")).toBe(expected);
  });
});

describe("repairReferences", () => {
  const known = new Set(["vacuum-pump", "error-code"]);

  it("rewrites a reference written with an area's title to its slug", () => {
    const r = repairReferences("See [[index:Vacuum Pumps]] and [[index:BW300 Error Codes]].", known, "acme-bw300");
    expect(r.text).toBe("See [[index:vacuum-pump]] and [[index:error-code]].");
    expect(r.repaired).toBe(2);
  });

  it("reads a missing area as plain words, in text and in the Sub-indexes", () => {
    const r = repairReferences("## Sub-indexes\n- [[index:rf_match]] \nSee [[index:gas-box]].", known, "m", { unlinkMissing: true });
    expect(r.text).toBe("## Sub-indexes\n- rf match\nSee gas box.");
    expect(r.missing).toEqual(["rf_match", "gas-box"]);
  });

  it("drops duplicate lines under Sub-indexes and keeps a differently titled one", () => {
    const text = [
      "## Sub-indexes",
      "- [[index:vacuum-pump]] Vacuum pumps",
      "- [[index:Vacuum Pumps]]",
      "- [[index:vacuum-pumps]] Vacuum Pump",
      "- [[index:vacuum-pump]] Vacuum pump curves and the pump-down of the load lock chamber",
    ].join("\n");
    expect(repairReferences(text, known, "m").text).toBe(
      "## Sub-indexes\n- [[index:vacuum-pump]] Vacuum pumps\n- [[index:vacuum-pump]] Vacuum pump curves and the pump-down of the load lock chamber",
    );
  });

  it("leaves pinned sections alone", () => {
    const text = "## Mine\nSee [[index:Vacuum Pumps]].";
    expect(repairReferences(text, known, "m", { pinned: ["mine"], unlinkMissing: true }).text).toBe(text);
  });
});

describe("rankAreasByOverlap", () => {
  it("scores shared words, titles twice, and leaves out areas that share none", () => {
    const areas = [
      { slug: "vacuum-pump", title: "Vacuum pumps", sample: "The turbo pump and the roughing pump." },
      { slug: "rf", title: "RF generator", sample: "Matching network." },
      { slug: "gas", title: "Gas box", sample: "The vacuum gauge reads the gas line." },
    ];
    const ranked = rankAreasByOverlap("Why does the turbo pump lose vacuum?", areas);
    expect(ranked.map((r) => [r.area.slug, r.score])).toEqual([["vacuum-pump", 4], ["gas", 1]]);
  });
});

describe("appendPendingAdditions", () => {
  it("joins by a blank line and keeps the newest text within the cap", () => {
    expect(appendPendingAdditions("", "new")).toBe("new");
    expect(appendPendingAdditions("old", "new")).toBe("old\n\nnew");
    expect(appendPendingAdditions("a".repeat(20), "new", 10)).toBe("aaaaa\n\nnew");
  });
});

describe("buildAdditionsMd", () => {
  it("lists at most 60 sections with the rest counted, and at most 40 entities", () => {
    const md = buildAdditionsMd({
      docName: "manual.pdf",
      pageCount: 120,
      identity: { vendor: "Acme", model: "BW300" },
      summary: "Service manual.",
      sections: Array.from({ length: 65 }, (_, i) => ({ title: `S${i}`, kind: "procedure", page_start: i + 1, page_end: i + 2 })),
      stubs: Array.from({ length: 45 }, (_, i) => ({ name: `E${i}`, entity_type: "component", description: i === 0 ? "the pump" : null })),
    });
    const lines = md.split("\n");
    expect(lines.slice(0, 4)).toEqual([
      "## New document ingested: manual.pdf (120 pages)",
      "This document's own identity (a document of this machine; it does not rename the machine): vendor=Acme, equipment=unknown, model=BW300, doc_version=unknown",
      "Summary: Service manual.",
      "Sections of this document (section: pages):",
    ]);
    expect(lines[4]).toBe("- S0 (procedure): p.1-2");
    expect(lines.filter((l) => /^- S\d/.test(l))).toHaveLength(60);
    expect(lines).toContain("- ...and 5 more sections");
    expect(lines).toContain("- E0 (component): the pump");
    expect(lines.filter((l) => /^- E\d/.test(l))).toHaveLength(40);
    expect(lines[lines.indexOf("Entities observed:") + 2]).toBe("- E1 (component)");
  });

  it("leaves out the lists it has nothing for", () => {
    expect(buildAdditionsMd({ docName: "d", pageCount: 3, summary: "s" }).split("\n")).toHaveLength(3);
  });
});

describe("machine names", () => {
  it.each([
    [{ vendor: "Acme", equipment: "Etcher", model: "BW300" }, "Acme Etcher BW300"],
    [{ vendor: "Acme", equipment: "Acme BW300 Etcher", model: "BW300" }, "Acme BW300 Etcher"],
    [{ vendor: " Acme ", equipment: "acme", model: "BW  300" }, "Acme BW 300"],
    [{ vendor: null, equipment: "", model: null }, "acme-bw300"],
  ])("machineNameFromIdentity(%j) is %s", (identity, name) => {
    expect(machineNameFromIdentity(identity, "acme-bw300")).toBe(name);
  });

  it("machineNameForMerge prefers the registry, then the root, then the identity", () => {
    const identity = { vendor: "Acme", model: "BW300" };
    expect(machineNameForMerge({ registeredName: "Line 3 etcher", rootDisplayName: "Old", identity, machineKey: "k" })).toBe("Line 3 etcher");
    expect(machineNameForMerge({ registeredName: " ", rootDisplayName: "Old", identity, machineKey: "k" })).toBe("Old");
    expect(machineNameForMerge({ identity, machineKey: "k" })).toBe("Acme BW300");
  });

  it.each([
    [{ vendor: "Acme", equipment: "BW300", model: "BW-300" }, "Acme BW300", null],
    [{ vendor: "Edwards", equipment: "iXH pump", model: "iXH 610" }, "Acme BW300", "Edwards iXH pump iXH 610"],
    [{ vendor: "Acme", equipment: "Turbo pump", model: "" }, "Acme BW300", "Turbo pump"],
    [{ vendor: "Acme", equipment: "Turbo pump controller", model: "turbo pump" }, "Acme BW300", "Turbo pump controller"],
    [{ vendor: "Pfeiffer", equipment: "", model: "" }, "Acme BW300", "Pfeiffer"],
    [{ vendor: "", equipment: "BW300", model: "" }, "Acme BW300", null],
  ])("documentSubject(%j, %s) is %s", (identity, machine, subject) => {
    expect(documentSubject(identity, machine)).toBe(subject);
  });
});
