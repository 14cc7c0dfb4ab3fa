// The fixed sections of the system prompt join as the prompt expects them, and
// their filled values come from the tables that own them.
import { describe, expect, it } from "vitest";

import { GATED_TOOLS } from "../retrieval/gatedTools";
import { INVESTIGATION_PROTOCOL_LINES, reasoningDiscipline, teachingThreadSection } from "./index";

const paragraphsOf = (section: string) => section.split("\n\n");

describe("the sections", () => {
  it.each([
    ["the reasoning discipline", reasoningDiscipline(), 4],
    ["the teaching thread", teachingThreadSection("M"), 2],
  ])("%s is its paragraphs joined by one blank line", (_, section, count) => {
    const paragraphs = paragraphsOf(section);
    expect(paragraphs).toHaveLength(count);
    for (const paragraph of paragraphs) {
      expect(paragraph).toBe(paragraph.trim());
      expect(paragraph).not.toBe("");
    }
    expect(section).not.toMatch(/[‹›{}]|\$\{/);
  });

  it("the reasoning discipline opens each of its rule paragraphs with its heading on a line of its own", () => {
    const headings = paragraphsOf(reasoningDiscipline()).map((p) => p.split("\n")[0]);
    expect(headings).toEqual(["## REASONING DISCIPLINE", "For any troubleshooting or engineering question:", "## WORKSPACE FILES", "## MATH"]);
    expect(paragraphsOf(reasoningDiscipline()).map((p) => p.split("\n").length)).toEqual([7, 6, 2, 2]);
  });

  it("the reasoning discipline names the gated tools from the gate", () => {
    expect(reasoningDiscipline()).toContain(` ${GATED_TOOLS.join(", ")} refuse until the map exists`);
  });

  it("the teaching thread names its machine between straight double quotes and frees the correction tools of equipment_key", () => {
    const [heading, intro] = paragraphsOf(teachingThreadSection("M"))[0].split("\n");
    expect(heading).toBe("## TEACHING THREAD");
    expect(intro).toContain('equipment_key "M".');
    expect(intro).toContain("Correction tools (correct_node, adjust_skeleton, pin_index_section) apply to it automatically");
    expect(intro).toContain("you never need to pass equipment_key in this thread");
    expect(teachingThreadSection("sem-2")).toContain('"sem-2"');
  });
});

describe("the investigation protocol", () => {
  it("is one line each: the opening, the seven numbered steps and the rules", () => {
    expect(INVESTIGATION_PROTOCOL_LINES).toHaveLength(9);
    for (const line of INVESTIGATION_PROTOCOL_LINES) {
      expect(line).not.toMatch(/[\n\r‹›]|\$\{/);
      expect(line).toBe(line.trim());
    }
    const steps = INVESTIGATION_PROTOCOL_LINES.slice(1, 8).map((line) => line.match(/^(\d)\. ([A-Z ]+?)(?: \(|:)/)?.slice(1));
    expect(steps).toEqual([
      ["1", "INTAKE"],
      ["2", "CLARIFY"],
      ["3", "MAP MECHANISMS"],
      ["4", "EVIDENCE"],
      ["5", "HYPOTHESES"],
      ["6", "DIAGNOSTICS"],
      ["7", "RESOLVE"],
    ]);
    expect(INVESTIGATION_PROTOCOL_LINES[8]).toMatch(/^Rules: /);
  });

  it("names the gated tools from the gate", () => {
    expect(INVESTIGATION_PROTOCOL_LINES[3]).toContain(`. ${GATED_TOOLS.join(", ")} refuse until the map exists.`);
  });
});
