import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, insertNode, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { RATED_VALUE_TYPE, TYPE_PLURALS } from "../contract/informationContract";
import { invalidateCoverageCache } from "./coverageCache";
import { classSelection } from "./anatomyClasses";
import { bootstrapSpine } from "./bootstrapSpine";
import { buildCoverageMap } from "./coverageMap";
import { recomputeCoverage } from "./recomputeCoverage";
import { getSlotPaths } from "./slotPaths";
import { setSlotVerified } from "./setSlotVerified";
import { addMachine, addSlot, slotRow } from "./testing/spineTestTree";
import { suggestNextDocuments } from "./suggestNextDocuments";

let db: Database;
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  // The map is kept ten minutes; each test starts as a fresh page.
  invalidateCoverageCache();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const NO_DOCS = "NO documentation yet (expected for this machine class). Answers here are first-principles inference; say so.";
// How the summary names rated values in the plural.
const RATINGS = TYPE_PLURALS[RATED_VALUE_TYPE];

function etcher() {
  addMachine(db, "m1", "Etcher One");
  addSlot(db, "m1", { id: "gas", title: "Gas and Vacuum" });
  addSlot(db, "m1", { id: "pumps", title: "Vacuum pumps and pressure control", parent_id: "gas" });
  addSlot(db, "m1", { id: "phys", title: "Physics and Principles" });
  const rating = (id: string, metadata: Record<string, unknown>) =>
    insertNode(db, { id, node_type: RATED_VALUE_TYPE, title: id, document_id: "manual-m1", spine_slot_id: "pumps", source_page_start: 3, metadata });
  rating("base pressure", { value: "1e-6", unit: "mbar", applies_to: "chamber" });
  rating("pump speed", { value: "300" });
}

describe("the coverage map", () => {
  it("says a domain has no documentation until its coverage is recomputed, then counts it with its contract", async () => {
    etcher();
    expect(await buildCoverageMap(ME)).toBe(
      [
        "## MACHINE COVERAGE MAP",
        "What is documented vs missing. Be explicit when an answer leans on an undocumented area.",
        "",
        "### Etcher One coverage (equipment_key: m1)",
        `- Gas and Vacuum: ${NO_DOCS}`,
        `- Physics and Principles: ${NO_DOCS}`,
        `- Overall: contract completeness 67% (${RATINGS}: 67% complete) across 2 contract-bearing nodes. Incomplete areas mean the docs stated the entity but not all its required information; flag when an answer depends on a missing field.`,
      ].join("\n"),
    );
    await recomputeCoverage(ME, "m1");
    expect((await buildCoverageMap(ME)).split("\n").slice(4, 6)).toEqual([
      `- Gas and Vacuum: 2 knowledge nodes, coverage documented, contract completeness 67% (${RATINGS}: 67% complete)`,
      `- Physics and Principles: ${NO_DOCS}`,
    ]);
  });

  it("leaves the overall line out without contract-bearing nodes", async () => {
    addMachine(db, "m1", "Etcher One");
    addSlot(db, "m1", { id: "gas", title: "Gas and Vacuum", coverage: "stub" });
    insertNode(db, { id: "note", node_type: "note", document_id: "manual-m1", spine_slot_id: "gas" });
    expect((await buildCoverageMap(ME)).split("\n").slice(3)).toEqual(["### Etcher One coverage (equipment_key: m1)", "- Gas and Vacuum: 1 knowledge nodes, coverage stub"]);
  });

  it("is empty for an organisation without machines, or whose machines have no tree", async () => {
    expect(await buildCoverageMap(ME)).toBe("");
    addMachine(db, "bare");
    expect(await buildCoverageMap(ME)).toBe("");
  });
});

describe("slot paths, suggestions and the user's verification", () => {
  it("gives each slot its path from its domain", async () => {
    etcher();
    addSlot(db, "m1", { id: "turbo", title: "Turbo", parent_id: "pumps", kind: "component" });
    expect(Object.fromEntries(await getSlotPaths(ME))).toEqual({
      gas: "Gas and Vacuum",
      pumps: "Gas and Vacuum > Vacuum pumps and pressure control",
      phys: "Physics and Principles",
      turbo: "Gas and Vacuum > Vacuum pumps and pressure control > Turbo",
    });
  });

  it("suggests documents for the first three empty domains", async () => {
    addMachine(db, "g", "Bonder");
    await bootstrapSpine({ orgId: ME, equipmentKey: "g", selection: classSelection("generic-complex-hardware") });
    expect(await suggestNextDocuments(ME, "g")).toEqual([
      { domainTitle: "Electronics and Control", suggestion: "the electrical or control system documentation" },
      { domainTitle: "Facilities and Safety", suggestion: "documentation covering facilities and safety" },
      { domainTitle: "Mechanics and Motion", suggestion: "the mechanical or stage service manual" },
    ]);
  });

  it("lets the user verify a slot and take it back", async () => {
    etcher();
    await setSlotVerified({ orgId: ME, equipmentKey: "m1", slotId: "pumps", verified: true });
    expect(slotRow(db, "pumps")).toMatchObject({ coverage: "verified" });
    await recomputeCoverage(ME, "m1");
    expect(slotRow(db, "pumps")).toMatchObject({ coverage: "verified" });
    await setSlotVerified({ orgId: ME, equipmentKey: "m1", slotId: "pumps", verified: false });
    expect(slotRow(db, "pumps")).toMatchObject({ coverage: "documented" });
  });
});
