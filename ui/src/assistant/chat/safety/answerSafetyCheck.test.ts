import { describe, expect, it } from "vitest";

import { answerSafetyCheck } from "./answerSafetyCheck";

const ADVICE = "Do it only by the machine's own procedure, and check each step against it first.";
const line = (hazards: string, sentence: string) =>
  `Safety check: this answer suggests work involving ${hazards} without citing a procedure ("${sentence}"). ${ADVICE}`;

describe("answerSafetyCheck", () => {
  const flagged: [string, string, string][] = [
    ["an unsourced instruction", "Vent the chamber before you remove the stage.", line("venting and vacuum", "Vent the chamber before you remove the stage.")],
    [
      "a list after a lead-in that names high voltage",
      "To service the high voltage supply:\n\n1. Remove the rear cover.\n2. Check the cable.",
      line("high voltage", "Remove the rear cover."),
    ],
    ["a modal suggestion", "If the pressure stays high, you should open the chamber and look at the seal.", line("vacuum", "If the pressure stays high, you should open the chamber and look at the seal.")],
    ["a try with an -ing form", "The gun may be arcing. Try removing the cover of the HV tank.", line("high voltage", "Try removing the cover of the HV tank.")],
    ["emphasis and a curly apostrophe", "**Carefully** discharge the capacitor bank, then it\u2019s safe.", line("high voltage", "Carefully discharge the capacitor bank, then it's safe.")],
    ["a bracket that names no page", "Vent the chamber [page not known].", line("venting and vacuum", "Vent the chamber [page not known].")],
    ["a step in a list", "Steps for the load lock:\n- Step 2: unscrew the lid", line("vacuum", "unscrew the lid")],
  ];
  it.each(flagged)("flags %s", (_name, answer, expected) => {
    expect(answerSafetyCheck(answer)).toBe(expected);
  });

  const clean: [string, string, string[]?][] = [
    ["a cited paragraph", "Vent the chamber before you remove the stage [BW300 Service Manual, p. 64]."],
    ["software", "Open the log file in the app."],
    ["a settings tab", "Open the settings tab and look at the vacuum readings."],
    ["a harmless noun after the verb", "Purge the gas line of the chamber for two minutes."],
    ["a description, not an instruction", "The chamber is vented when the door opens."],
    ["a fenced command", "```\nvent the chamber\n```\nThe vacuum is fine."],
    ["a procedure naming every hazard", "Vent the chamber before you remove the stage.", ["Chamber venting procedure: vent to air, then open the chamber."]],
  ];
  it.each(clean)("leaves %s alone", (_name, answer, procedures) => {
    expect(answerSafetyCheck(answer, procedures ?? [])).toBeNull();
  });

  it("a procedure that names only some hazards excuses nothing", () => {
    expect(answerSafetyCheck("Vent the chamber before you remove the stage.", ["Venting: let it up to air."])).toBe(
      line("venting and vacuum", "Vent the chamber before you remove the stage."),
    );
  });

  it("cuts a long sentence to 140 characters", () => {
    const long = `Open the chamber ${"and look at every seal ".repeat(10)}now.`;
    const result = answerSafetyCheck(long)!;
    const quoted = /\("(.*)"\)/.exec(result)![1];
    expect(quoted).toHaveLength(140);
    expect(quoted.endsWith("...")).toBe(true);
  });
});
