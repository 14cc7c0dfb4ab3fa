import { describe, expect, it } from "vitest";

import { ANATOMY_CLASSES, classifyMachineClass } from "./anatomyClasses";
import { classifyNodeToSlot } from "./classifyNodeToSlot";
import { nodeFitsSlot, slotDomainClass } from "./filingRules";
import type { SpineSlot } from "./spineOps";

const domain = (title: string): SpineSlot => ({ id: title, parentId: null, title, kind: "domain", origin: "prior", coverage: "empty" });

// One domain for each keyword row's domain words, and no subsystems, so only the domain rules speak.
const DOMAINS = [
  "Software and Data",
  "Electron Beam Column",
  "Mechanics and Stages",
  "Vacuum and Environment",
  "Electronics and Control",
  "Process and Materials",
  "Physics and Principles",
].map(domain);

function classTree(key: string): SpineSlot[] {
  const c = ANATOMY_CLASSES.find((x) => x.key === key)!;
  return c.domains.flatMap((d) => [domain(d.title), ...d.subsystems.map((s) => ({ ...domain(s), parentId: d.title, kind: "subsystem" }))]);
}

describe("classifyNodeToSlot", () => {
  it("files a turbo pump controller about vacuum pressure under the vacuum pumps by its title words", () => {
    const node = { title: "Turbo pump controller", content: "Holds the vacuum pressure below 5 mTorr.", node_type: "component" };
    expect(classifyNodeToSlot(node, classTree("plasma-etcher"))?.title).toBe("Vacuum pumps and pressure control");
  });

  it.each([
    ["a software module", "sw_module", "Wafer flow", "Software and Data"],
    ["a principle", "principle", "Why it works", "Physics and Principles"],
    ["a signal", "signal", "X17", "Electronics and Control"],
    ["job files and recipes", "fact", "GDS job file import", "Software and Data"],
    ["beam and optics words", "fact", "Aperture alignment", "Electron Beam Column"],
    ["stage and motion words", "fact", "Stage drift", "Mechanics and Stages"],
    ["vacuum words", "fact", "Purge cycle", "Vacuum and Environment"],
    ["the word gas", "fact", "Gas leak", "Vacuum and Environment"],
    ["electronics words", "fact", "Servo timing", "Electronics and Control"],
    ["process words", "fact", "Wafer defect map", "Process and Materials"],
    ["the word CD", "fact", "CD uniformity", "Process and Materials"],
    ["physics words", "fact", "Coulomb interaction", "Physics and Principles"],
    ["gas inside another word", "fact", "Gasket wear", null],
    ["nothing it knows", "fact", "Operator lunch break", null],
  ])("%s", (_story, node_type, title, expected) => {
    expect(classifyNodeToSlot({ title, content: "", node_type }, DOMAINS)?.title ?? null).toBe(expected);
  });

  it("a subsystem wins with two shorter title words, not with one", () => {
    const slots = [...DOMAINS, { ...domain("Load lock door"), parentId: "Vacuum and Environment", kind: "subsystem" }];
    expect(classifyNodeToSlot({ title: "Lock door seal", content: "", node_type: "part" }, slots)?.title).toBe("Load lock door");
    expect(classifyNodeToSlot({ title: "Door handle", content: "", node_type: "part" }, slots)?.title).toBe("Mechanics and Stages");
  });
});

describe("the filing checks", () => {
  const tree = classTree("litho-scanner");
  const byId = new Map(tree.map((s) => [s.id, s]));
  it.each([
    ["Physics and Principles", "physics"],
    ["Aberrations", "physics"],
    ["Mechanics and Stages", "hardware"],
    ["Reticle stage", "hardware"],
    ["Process and Materials", "process"],
    ["Resist stack", "process"],
    ["Software and Recipes", "software"],
    ["Environment", "hardware"],
  ])("%s is a %s slot", (title, cls) => {
    expect(slotDomainClass(byId.get(title)!, byId)).toBe(cls);
  });

  it("a hardware area word under a physics domain takes the domain's class; a hardware part keeps its own", () => {
    const slots = new Map<string, SpineSlot>([
      ["phys", domain("Physics and Principles")],
      ["beam", { ...domain("Beam transport and space charge"), id: "beam", parentId: "phys", kind: "subsystem" }],
      ["det", { ...domain("Detectors"), id: "det", parentId: "phys", kind: "subsystem" }],
      ["misc", { ...domain("Facilities and Safety"), id: "misc" }],
    ]);
    slots.set("phys", { ...slots.get("phys")!, id: "phys" });
    expect(slotDomainClass(slots.get("beam")!, slots)).toBe("physics");
    expect(slotDomainClass(slots.get("det")!, slots)).toBe("hardware");
    expect(slotDomainClass(slots.get("misc")!, slots)).toBe("other");
  });

  it.each([
    ["section", "hardware", "document bookkeeping belongs to its document, not to a part of the machine"],
    ["component_description", "physics", "a hardware component description is not a physics topic"],
    ["component", "process", "a hardware component is not a process or defect topic"],
    ["component", "hardware", null],
    ["fact", "physics", null],
  ])("a %s under a %s slot", (type, cls, reason) => {
    const fit = nodeFitsSlot(type, cls as never);
    expect(fit.fits ? null : fit.reason).toBe(reason);
  });
});

describe("classifyMachineClass", () => {
  it.each([
    ["ASML NXT:2000i immersion scanner", "litho-scanner"],
    ["ICP etcher chamber B", "plasma-etcher"],
    ["Sputter tool", "deposition"],
    ["CD-SEM for line width", "metrology-inspection"],
    ["High current implanter", "ion-implanter"],
    ["Wire bonder", "generic-complex-hardware"],
  ])("%s is a %s", (text, key) => {
    expect(classifyMachineClass(text)).toBe(key);
  });
});
