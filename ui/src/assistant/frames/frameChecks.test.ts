import { describe, expect, it } from "vitest";

import { checkDesignFrame, checkExplainFrame } from "./frameChecks";

const options = (...names: (string | Record<string, unknown>)[]) =>
  JSON.stringify(names.map((n) => (typeof n === "string" ? { name: n, description: `${n} in short` } : n)));

const design = {
  question: "  Which   stage sensor should the next generation use? ",
  options_json: options("Capacitive sensor", "Interferometer", { name: "Keep the encoder", do_nothing: true }),
  constraints_json: '["Fits the current mount"]',
  criteria_json: '[{"name":"Accuracy","weight":2},{"name":"Cost","weight":1}]',
  knowledge_needs_json: '["The encoder\'s drift per hour"]',
};

describe("frame_design's checks", () => {
  it("passes a well-framed decision, white space collapsed", () => {
    const checked = checkDesignFrame(design);
    expect(checked).toMatchObject({ ok: true, value: { question: "Which stage sensor should the next generation use?" } });
    if (checked.ok) expect(checked.value.options.map((o) => o.do_nothing ?? false)).toEqual([false, false, true]);
  });

  it.each([
    ["a blank question", { question: "  " }, "question is required: the decision to make, in one sentence"],
    ["options that are not JSON", { options_json: "[{name:" }, 'options_json is not valid JSON; send a JSON array of objects with "name" and "description".'],
    ["options that are no list", { options_json: '{"name":"A"}' }, 'options_json must be a JSON array of objects with "name" and "description".'],
    ["nine options", { options_json: options("1", "2", "3", "4", "5", "6", "7", "8", "9") }, "Give at most 8 options (9 given); keep the ones that differ in kind."],
    ["an option without name", { options_json: options("A", { description: "nameless" }, "Do nothing") }, "Every option needs a name."],
    ["two options of one name", { options_json: options("Retrofit", "retrofit", "Do nothing") }, 'Two options are named "retrofit"; options must differ.'],
    [
      "two options",
      { options_json: options("Retrofit", "Do nothing") },
      "Give at least three options (2 given), one of them doing nothing. Two options are usually the two the documents mention; the third is where the thinking starts.",
    ],
    [
      "no baseline",
      { options_json: options("Retrofit", "Replace", "Redesign") },
      'One option must be doing nothing (keeping things as they are), marked "do_nothing": true: it is the baseline the others have to beat.',
    ],
    ["constraints that are not JSON", { constraints_json: "fits" }, "constraints_json is not valid JSON; send a JSON array of strings."],
    ["a constraint that is no text", { constraints_json: "[1]" }, "constraints_json must be a JSON array of strings, one short sentence each."],
    ["eleven constraints", { constraints_json: JSON.stringify(Array(11).fill("x")) }, "constraints_json holds at most 10 items (11 given); keep the ones that decide."],
    ["no constraint", { constraints_json: '["  "]' }, "Name at least one constraint: physics, the machine, the schedule, the customer, the budget."],
    ["criteria that are no list", { criteria_json: '"Accuracy"' }, 'criteria_json must be a JSON array of objects with "name" and "weight".'],
    ["nine criteria", { criteria_json: JSON.stringify(Array.from({ length: 9 }, (_, i) => ({ name: `c${i}`, weight: 1 }))) }, "Give at most 8 criteria (9 given)."],
    ["a criterion without name", { criteria_json: '[{"weight":1},{"name":"Cost","weight":1}]' }, "Every criterion needs a name."],
    ["a weight of 0", { criteria_json: '[{"name":"Accuracy","weight":0},{"name":"Cost","weight":1}]' }, 'The criterion "Accuracy" needs a weight above 0.'],
    ["a weight that is no number", { criteria_json: '[{"name":"Accuracy","weight":"high"},{"name":"Cost","weight":1}]' }, 'The criterion "Accuracy" needs a weight above 0.'],
    ["one criterion", { criteria_json: '[{"name":"Accuracy","weight":1}]' }, "Give at least two criteria, each with a weight: the weights say which one wins when they disagree."],
    ["nine needs", { knowledge_needs_json: JSON.stringify(Array(9).fill("x")) }, "knowledge_needs_json holds at most 8 items (9 given); keep the ones that decide."],
    ["no need", { knowledge_needs_json: "[]" }, "Name at least one thing that must be known to decide: a value, a limit, or a behaviour the documents or a test must answer."],
  ])("refuses %s", (_case, change, message) => {
    expect(checkDesignFrame({ ...design, ...change })).toEqual({ ok: false, message });
  });

  it("checks in order: the question before the options, the options before the criteria", () => {
    expect(checkDesignFrame({ ...design, question: "", options_json: "x", criteria_json: "x" })).toMatchObject({ message: expect.stringMatching(/^question/) });
    expect(checkDesignFrame({ ...design, options_json: "x", criteria_json: "x" })).toMatchObject({ message: expect.stringMatching(/^options_json/) });
  });

  it.each(["Keep it as it is", "Do nothing for now", "Leave things as they are", "Status quo", "keep everything as is"])(
    "takes %j as the baseline without the mark",
    (name) => {
      const checked = checkDesignFrame({ ...design, options_json: options("Retrofit", "Replace", name) });
      expect(checked.ok && checked.value.options[2].do_nothing).toBe(true);
    },
  );

  it("takes lists as lists, as well as their JSON text", () => {
    const checked = checkDesignFrame({ ...design, constraints_json: ["Fits the mount"], criteria_json: [{ name: "A", weight: "2" }, { name: "B", weight: 1 }] });
    expect(checked.ok && checked.value.criteria).toEqual([{ name: "A", weight: 2 }, { name: "B", weight: 1 }]);
  });
});

describe("frame_explain's checks", () => {
  const explain = { topic: "Stage drift", audience: "Service engineers", depth: " Working ", decision: "Whether to recalibrate" };

  it("passes with the depth trimmed and lower case, and assumes empty when not given", () => {
    expect(checkExplainFrame(explain)).toEqual({
      ok: true,
      value: { topic: "Stage drift", audience: "Service engineers", depth: "working", assumes: "", decision: "Whether to recalibrate" },
    });
  });

  it.each([
    ["a blank topic", { topic: "" }, "topic is required: what is being explained"],
    ["a blank audience", { audience: " " }, 'audience is required: who reads it (their role, not "the user")'],
    ["another depth", { depth: "deep" }, "depth must be one of: overview, working, expert"],
    ["a blank decision", { decision: "" }, "decision is required: what the reader must be able to decide or do after reading. It decides what goes in."],
  ])("refuses %s", (_case, change, message) => {
    expect(checkExplainFrame({ ...explain, ...change })).toEqual({ ok: false, message });
  });
});
