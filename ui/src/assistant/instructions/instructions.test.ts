// The fixed sections of the system prompt join as the prompt expects them, and
// their filled values come from the tables that own them.
import { describe, expect, it } from "vitest";

import { CAUSAL_LINK_TYPES } from "../../foundation/data";
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { GATED_TOOLS } from "../retrieval/gatedTools";
import { RUNTIME_FIRST_USE_SENTENCE, TOOL_TEXTS } from "../tools/declarations/toolTexts";
import {
  INVESTIGATION_PROTOCOL_LINES,
  openingInstructions,
  reasoningDiscipline,
  teachingThreadSection,
  writeActionToolNames,
} from "./index";

const paragraphsOf = (section: string) => section.split("\n\n");

describe("the sections", () => {
  it.each([
    ["the opening instructions", openingInstructions(), 15],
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

  it("the opening instructions keep the tool rules and the claim labels as paragraphs of lines", () => {
    const paragraphs = paragraphsOf(openingInstructions());
    expect(paragraphs[0]).toMatch(/^You are Zelt, /);
    expect(paragraphs.map((p) => p.split("\n").length)).toEqual([1, 1, 1, 1, 10, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1]);
    const toolRules = paragraphs[4].split("\n");
    expect(toolRules.slice(1).map((line) => line.split(". ")[0])).toEqual(["1", "2", "3", "4", "5", "6", "7", "8", "9"]);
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

describe("the write-action rule", () => {
  // The derivation's check: the approval-card tools of the registry, in its order, but edit_workspace_file.
  const WRITE_TOOLS = [
    "critique",
    "write_workspace_file",
    "append_workspace_file",
    "run_command",
    "sync_repository",
    "versions",
    "suggest_lesson",
    "save_deliverable",
    "record_to_knowledge_base",
    "record_statement",
    "correct_node",
    "correct_edge",
    "adjust_skeleton",
    "merge_machines",
    "rename_machine",
    "set_machine_family",
    "pin_index_section",
  ];

  it("names the tools that wait for approval, other than edit_workspace_file, in the registry's order", () => {
    expect(writeActionToolNames()).toEqual(WRITE_TOOLS);
    const rule = paragraphsOf(openingInstructions())[13];
    expect(rule).toMatch(/^Write-action rule: edit_workspace_file may target several different files/);
    expect(rule).toContain(`(${WRITE_TOOLS.join(", ")}) runs ONE AT A TIME`);
  });

  it("reads the same whether or not commands may run, and still names run_command", () => {
    const before = useSettingsStore.getState().runCommands;
    try {
      useSettingsStore.setState({ runCommands: false });
      const off = [openingInstructions(), reasoningDiscipline(), INVESTIGATION_PROTOCOL_LINES.join("\n")];
      useSettingsStore.setState({ runCommands: true });
      const on = [openingInstructions(), reasoningDiscipline(), INVESTIGATION_PROTOCOL_LINES.join("\n")];
      expect(off).toEqual(on);
      expect(paragraphsOf(off[0])[13]).toContain(" run_command, ");
      expect(paragraphsOf(off[0])[10]).toMatch(/^run_command runs one shell command/);
    } finally {
      useSettingsStore.setState({ runCommands: before });
    }
  });
});

describe("the filled values", () => {
  it("the causal link types come from the data layer, joined by commas", () => {
    const rule = paragraphsOf(openingInstructions())[4].split("\n")[4];
    expect(rule).toContain(`causal edges (${CAUSAL_LINK_TYPES.join(", ")}): the failure-chain primitive`);
  });

  it("the run_python rule and the tool's own description end with the same first-use sentence", () => {
    const rule = paragraphsOf(openingInstructions())[4].split("\n")[9];
    expect(rule).toMatch(/^9\. run_python /);
    expect(rule.endsWith(` figures come back to you as images and show in the chat. ${RUNTIME_FIRST_USE_SENTENCE}`)).toBe(true);
    expect(TOOL_TEXTS.run_python.description.endsWith(` is left. ${RUNTIME_FIRST_USE_SENTENCE}`)).toBe(true);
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
