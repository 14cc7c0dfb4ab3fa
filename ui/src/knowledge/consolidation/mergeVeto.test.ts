import { describe, expect, it } from "vitest";

import { RATED_VALUE_TYPE } from "../contract/informationContract";
import { chooseCanonical } from "./nodeDigest";
import { compareContractValues, mergeVeto, numbersIn, type VetoNode } from "./mergeVeto";

const node = (id: string, node_type: string, extra: Partial<VetoNode> = {}): VetoNode => ({ id, node_type, content: "", metadata: {}, verified: false, ...extra });

describe("mergeVeto", () => {
  it.each<[string, VetoNode, VetoNode, string | null, boolean]>([
    ["the same node", node("a", "component"), node("a", "component"), "same node", false],
    ["an expert statement", node("a", "expert_statement"), node("b", "expert_statement"), "expert statements are never merged", false],
    [
      "other generations",
      node("a", "component", { metadata: { valid_generations: ["Gen B"] } }),
      node("b", "component", { metadata: { valid_generations: ["Gen C"] } }),
      "valid for different generations, software or options",
      false,
    ],
    ["a component and a procedure", node("a", "component"), node("b", "procedure"), "type mismatch: component vs procedure", false],
    ["a component and a subsystem", node("a", "component"), node("b", "subsystem"), null, false],
    ["two user-verified nodes", node("a", "component", { verified: true }), node("b", "component", { verified: true }), "both user-verified", false],
    [
      "ratings of 5 mV and 10 mV",
      node("a", RATED_VALUE_TYPE, { metadata: { value: "5 mV" } }),
      node("b", RATED_VALUE_TYPE, { metadata: { value: "10 mV" } }),
      "contract value fields differ",
      true,
    ],
    [
      "ratings of the same value written apart",
      node("a", RATED_VALUE_TYPE, { metadata: { value: "5 mV", unit: "mV" }, content: "Ripple 5 mV at 3 kHz" }),
      node("b", RATED_VALUE_TYPE, { metadata: { value: "5mV" }, content: "Ripple 5 mV" }),
      null,
      false,
    ],
    ["facts quoting 2.0 nA and 2,0 nA", node("a", "fact", { content: "Beam current 2.0 nA." }), node("b", "fact", { content: "Beam current: 2,0 nA" }), null, false],
    ["facts of different numbers", node("a", "fact", { content: "Ripple below 5 mV." }), node("b", "fact", { content: "Ripple below 10 mV." }), "numeric values differ", true],
    [
      "facts whose numbers differ partly",
      node("a", "fact", { content: "Ripple below 5 mV at 20 °C." }),
      node("b", "fact", { content: "Ripple below 5 mV." }),
      "value sets differ partially",
      false,
    ],
    ["facts without numbers", node("a", "fact", { content: "Keep the door shut." }), node("b", "fact", { content: "Door shut" }), null, false],
    ["two components", node("a", "component", { content: "5 V" }), node("b", "component", { content: "12 V" }), null, false],
  ])("%s", (_story, a, b, reason, conflict) => {
    expect(mergeVeto(a, b)).toEqual({ vetoed: reason !== null, reason, conflict });
  });

  it("normalises numbers with their units", () => {
    expect([...numbersIn("±2,0 nA, +5 %, 3 Ω and -40 °C")]).toEqual(["±2.0na", "+5%", "3ω", "-40°c"]);
  });

  it.each([
    ["no metadata", node("a", RATED_VALUE_TYPE), node("b", RATED_VALUE_TYPE, { metadata: { value: "1" } }), "unknown"],
    ["a parameter's range", node("a", "parameter", { metadata: { range: "0-5" } }), node("b", "parameter", { metadata: { range: "0 - 5" } }), "match"],
    ["a differing tolerance", node("a", RATED_VALUE_TYPE, { metadata: { value: "1", tolerance: "5%" } }), node("b", RATED_VALUE_TYPE, { metadata: { value: "1", tolerance: "2%" } }), "conflict"],
    ["only a secondary field equal", node("a", RATED_VALUE_TYPE, { metadata: { unit: "V" } }), node("b", RATED_VALUE_TYPE, { metadata: { unit: "v" } }), "unknown"],
  ])("compares contract values: %s", (_story, a, b, answer) => {
    expect(compareContractValues(a, b)).toBe(answer);
  });
});

describe("chooseCanonical", () => {
  it.each([
    ["the verified node over the model's choice", true, false, "b", "a"],
    ["the verified second node", false, true, "a", "b"],
    ["the model's choice between equals", false, false, "b", "b"],
    ["the first when the model names none", false, false, "", "a"],
  ])("%s", (_story, va, vb, choice, survivor) => {
    expect(chooseCanonical({ id: "a", verified: va }, { id: "b", verified: vb }, choice).canonical.id).toBe(survivor);
  });
});
