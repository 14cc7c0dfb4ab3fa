import { describe, expect, it } from "vitest";

import { applyLinkRule, ruleLink } from "./ruleLink";
import { expandAcronym, isCorrection, isFault, mayBeAction, type JudgedNode } from "./wordClasses";

const node = (node_type: string, title: string, content = ""): JudgedNode => ({ node_type, title, content });
const drift = node("defect_class", "Stage drift");
const driftCorrection = node("procedure", "Stage drift correction");

describe("ruleLink", () => {
  it.each([
    ["an end outside the machine", "related", node("component", "Pump"), node("component", "Valve"), "", false,
      { action: "refuse", to: null, reason: "neither end belongs to this machine", sure: true }],
    ["a fault said to cause its correction", "causes", drift, driftCorrection, "", null,
      { action: "reverse", to: "mitigates", reason: '"Stage drift correction" corrects "Stage drift"; it is not caused by it', sure: true }],
    ["a correction said to cause its fault", "causes", driftCorrection, drift, "", true,
      { action: "retype", to: "mitigates", reason: '"Stage drift correction" is a correction of "Stage drift", not its cause', sure: true }],
    ["a figure said to cause something", "causes", node("figure", "Beam path"), node("component", "Lens"), "", null,
      { action: "retype", to: "references", reason: "a figure, table or section shows something; it is not caused", sure: true }],
    ["something said to cause a table, by its title", "causes", node("component", "Lens"), node("fact", "Table 4b limits"), "", null,
      { action: "retype", to: "references", reason: "a figure, table or section shows something; it is not caused", sure: true }],
    ["a condition said to cause a maintenance", "causes", node("component", "Vacuum leak"), node("maintenance", "Pump service"), "", null,
      { action: "retype", to: "requires", reason: "a condition calls for a maintenance; it does not cause it", sure: true }],
    ["a fault said to cause what its text corrects", "causes", node("error_code", "Chamber drift"),
      node("component", "Heater module", "It is used to compensate the chamber drift by warming the walls."), "", null,
      { action: "reverse", to: "mitigates", reason: 'the text of "Heater module" describes correcting "Chamber drift"', sure: false }],
    ["a corrector said to cause what its text corrects", "causes",
      node("component", "Heater module", "It compensates the chamber drift."), node("signal", "Chamber drift"), "", null,
      { action: "retype", to: "mitigates", reason: 'the text of "Heater module" describes correcting "Chamber drift"', sure: false }],
    ["a reason that acts against the target", "causes", node("component", "Shield"), node("signal", "Noise"), "the shield suppresses the noise", null,
      { action: "retype", to: "mitigates", reason: "its reason describes acting against the target", sure: false }],
    ["a reason that corrects for the target", "causes", node("component", "Shield"), node("signal", "Noise"), "it corrects for noise", null,
      { action: "retype", to: "mitigates", reason: "its reason describes acting against the target", sure: false }],
    ["a reason that cancels out the target", "causes", node("component", "Shield"), node("signal", "Noise"), "cancels out the hum", null,
      { action: "retype", to: "mitigates", reason: "its reason describes acting against the target", sure: false }],
    ["a plain cause", "causes", node("component", "Pump"), node("signal", "Pressure"), "it raises the pressure", null,
      { action: "keep", to: "causes", reason: "", sure: true }],
    ["an error code that resolves a procedure", "resolves", node("error_code", "E42"), node("procedure", "Reset the stage"), "", null,
      { action: "reverse", to: "resolves", reason: '"Reset the stage" acts on "E42", not the other way round', sure: true }],
    ["a defect that mitigates a correction", "mitigates", node("defect_class", "Drift"), node("component", "Drift compensation unit"), "", null,
      { action: "reverse", to: "mitigates", reason: '"Drift compensation unit" acts on "Drift", not the other way round', sure: true }],
    ["a defect that mitigates a part", "mitigates", node("defect_class", "Drift"), node("component", "Shield plate"), "", null,
      { action: "retype", to: "related", reason: "a defect class does not mitigate anything", sure: true }],
    ["an error code that resolves a part", "resolves", node("error_code", "E42"), node("component", "Shield plate"), "", null,
      { action: "retype", to: "related", reason: "a error code does not resolve anything", sure: true }],
    ["an error code as a part", "part_of", node("error_code", "E42"), node("subsystem", "Vacuum"), "", null,
      { action: "retype", to: "related", reason: "an error or a defect is not a part of the machine", sure: true }],
    ["a subsystem that contains a root cause", "contains", node("subsystem", "Vacuum"), node("root_cause", "Seal wear"), "", null,
      { action: "retype", to: "related", reason: "an error or a defect is not a part of the machine", sure: true }],
    ["a measurement by a figure", "measured_by", node("parameter", "Beam current"), node("fact", "Figure 7 beam current"), "", null,
      { action: "retype", to: "references", reason: "a figure or table shows a measurement; nothing is measured by it", sure: true }],
    ["a measurement by an error code", "measured_by", node("parameter", "Beam current"), node("error_code", "E42"), "", null,
      { action: "retype", to: "related", reason: "nothing is measured by a error code", sure: true }],
    ["a plain measurement", "measured_by", node("parameter", "Beam current"), node("component", "Faraday cup"), "", null,
      { action: "keep", to: "measured_by", reason: "", sure: true }],
  ])("%s", (_story, type, source, target, rationale, inMachine, expected) => {
    expect(ruleLink({ type, rationale, source, target, inMachine })).toEqual(expected);
  });

  it.each([
    ["the name before the acronym", "Stage Drift Correction (SDC) is run every night."],
    ["the acronym before the name", "SDC (the stage drift correction) is run every night."],
  ])("judges an acronym title under its written-out name: %s", (_form, content) => {
    const sdc = node("procedure", "SDC", content);
    expect(expandAcronym(sdc).title).toMatch(/^stage drift correction$/i);
    expect(ruleLink({ type: "causes", source: sdc, target: drift, inMachine: null })).toEqual({
      action: "retype",
      to: "mitigates",
      reason: '"SDC" is a correction of "Stage drift", not its cause',
      sure: true,
    });
    expect(ruleLink({ type: "causes", source: drift, target: sdc, inMachine: null })).toMatchObject({ action: "reverse", sure: true });
  });

  it("keeps an acronym whose text does not spell it out", () => {
    const sdc = node("procedure", "SDC", "Stage correction (SDC) is run every night.");
    expect(expandAcronym(sdc).title).toBe("SDC");
  });
});

describe("the word classes", () => {
  it.each([
    [node("procedure", "Stage drift correction"), true, false],
    [node("procedure", "Correction of stage drift"), false, true],
    [node("calibration", "Wrong calibration"), false, false],
    [node("resolution", "Replace the seal"), true, false],
    [node("component", "Vacuum leak"), false, true],
    [node("component", "Misaligned aperture"), false, true],
    [node("figure", "Drift error"), false, false],
  ])("%j: correction %s, fault %s", (n, correction, fault) => {
    expect(isCorrection(n)).toBe(correction);
    expect(isFault(n)).toBe(fault);
  });

  it("a title whose fault word comes last is no action", () => {
    expect(mayBeAction(node("procedure", "Calibration drift"))).toBe(false);
    expect(mayBeAction(node("procedure", "Drift calibration"))).toBe(true);
  });
});

describe("applyLinkRule", () => {
  it.each([
    ["a sure retype", driftCorrection, drift, null,
      { type: "mitigates", reverse: false, note: 'Retyped from causes: "Stage drift correction" is a correction of "Stage drift", not its cause.', ruled: true }],
    ["a sure reverse", drift, driftCorrection, null,
      { type: "mitigates", reverse: true, note: 'Reversed from "causes": "Stage drift correction" corrects "Stage drift"; it is not caused by it.', ruled: true }],
    ["a verdict that is not sure", node("error_code", "Chamber drift"), node("component", "Heater module", "to compensate chamber drift"), null,
      { type: "causes", reverse: false, note: "", ruled: false }],
    ["a refusal", drift, driftCorrection, false, { type: null, reverse: false, note: "neither end belongs to this machine", ruled: false }],
  ])("%s", (_story, source, target, inMachine, expected) => {
    expect(applyLinkRule({ type: "causes", source, target, inMachine })).toEqual(expected);
  });
});
