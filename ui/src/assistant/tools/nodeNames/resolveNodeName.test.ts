import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { addMachine, addSlot } from "../../../knowledge/spine/testing/spineTestTree";
import { insertLink, insertNode, ME, signIn, signOut, addMe, insertRow } from "../../../test/fixtures";
import { installSqlBridge, sentStatements, type SqlBridge } from "../../../test/nativeDb";
import { describeElsewhere, describeUnresolved, resolveNodeName } from "./index";

let db: Database;
let bridge: SqlBridge["bridge"];

/** A node of a machine's manual, filed in a slot. */
const node = (id: string, title: string, machine: string | null, slot: string | null, extra: Record<string, unknown> = {}) =>
  insertNode(db, {
    id,
    title,
    document_id: machine ? `manual-${machine}` : null,
    spine_slot_id: slot,
    content: `${title} as the manual describes it.`,
    ...extra,
  });

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  addMachine(db, "sem-a", "SEM A");
  addMachine(db, "sem-b", "SEM B");
  addSlot(db, "sem-a", { id: "a-vac", title: "Vacuum" });
  addSlot(db, "sem-a", { id: "a-turbo", title: "Turbo pump", parent_id: "a-vac" });
  addSlot(db, "sem-a", { id: "a-el", title: "Electronics" });
  addSlot(db, "sem-b", { id: "b-vac", title: "Vacuum" });

  node("bearing-a", "Bearing wear", "sem-a", "a-turbo");
  node("bearing-b", "Bearing wear", "sem-b", "b-vac", { confidence: 0.95 });
  node("interlock-vac", "Interlock", "sem-a", "a-vac");
  node("interlock-el", "Interlock", "sem-a", "a-el");
  node("turbo-node", "Turbomolecular pump", "sem-a", "a-turbo", { aliases: ["TMP", "turbo"] });
  node("roughing", "Roughing pump", "sem-a", "a-vac");
  node("scroll", "Scroll pump model X200", "sem-a", "a-vac");
  node("old-base", "Base pressure limit", "sem-a", "a-vac", { confidence: 0.99, verified_by_user: 1 });
  node("new-base", "Base pressure limit", "sem-a", "a-vac", { confidence: 0.5 });
  insertLink(db, { id: "l-super", source_node_id: "new-base", target_node_id: "old-base", link_type: "supersedes" });
  node("old-gauge", "Pirani gauge offset", "sem-a", "a-vac");
  node("new-gauge", "Gauge offset (corrected)", "sem-a", "a-vac");
  insertLink(db, { id: "l-super-2", source_node_id: "new-gauge", target_node_id: "old-gauge", link_type: "supersedes" });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const resolve = (name: string, equipmentKey?: string, allowClosest = false) =>
  resolveNodeName(ME, name, { equipmentKey, allowClosest });

describe("resolveNodeName", () => {
  it("takes a node by its id, and a blank name resolves to nothing", async () => {
    const byId = await resolve("interlock-el");
    expect(byId.match).toBe("id");
    expect(byId.node?.title).toBe("Interlock");
    expect((await resolve("   ")).node).toBeNull();
  });

  it("takes the exact title on the machine in scope, and names the same title elsewhere", async () => {
    const onA = await resolve(" bearing WEAR ", "sem-a");
    expect(onA.match).toBe("title");
    expect(onA.node?.id).toBe("bearing-a");
    expect(describeElsewhere(onA)).toBe(
      'Used "Bearing wear" (SEM A: Vacuum > Turbo pump) [id bearing-a]. The same name is also on other machines: ' +
        '"Bearing wear" (SEM B: Vacuum) [id bearing-b]. Call again with an id to use one of those.',
    );
    expect((await resolve("Bearing wear", "sem-b")).node?.id).toBe("bearing-b");
    // Without a machine, the best hit's machine is the one meant.
    expect((await resolve("Bearing wear")).node?.id).toBe("bearing-b");
  });

  it("a title in two areas of the machine has two meanings and takes neither", async () => {
    const answer = await resolve("Interlock", "sem-a");
    expect(answer.node).toBeNull();
    expect(describeUnresolved(answer)).toBe(
      '"Interlock" has 2 meanings in this knowledge base: "Interlock" (SEM A: Vacuum) [id interlock-vac]; ' +
        '"Interlock" (SEM A: Electronics) [id interlock-el]. Ask which one is meant, or call again with its id.',
    );
  });

  it("takes a node by an alias", async () => {
    const answer = await resolve("tmp", "sem-a");
    expect(answer.match).toBe("alias");
    expect(answer.node?.id).toBe("turbo-node");
  });

  it("takes the closest name only when allowed", async () => {
    const listed = await resolve("roughing-pump", "sem-a");
    expect(listed.node).toBeNull();
    expect(describeUnresolved(listed)).toMatch(/^No node is named roughing-pump\. Closest: "Roughing pump" \(SEM A: Vacuum\) \[id roughing\]/);
    expect(describeUnresolved(listed)).toMatch(/\. Call again with one of these titles or ids\.$/);

    const same = await resolve("roughing-pump", "sem-a", true);
    expect([same.match, same.node?.id]).toEqual(["closest", "roughing"]);
    const wholeWord = await resolve("Scroll pump", "sem-a", true);
    expect([wholeWord.match, wholeWord.node?.id]).toEqual(["closest", "scroll"]);
  });

  it("nothing close gives the advice to search", async () => {
    const answer = await resolve("flux capacitor", "sem-a", true);
    expect(answer.node).toBeNull();
    expect(describeUnresolved(answer)).toBe("No node is named flux capacitor, and nothing close. Try search_kb with other words.");
  });

  it("never takes a node that a live correction supersedes", async () => {
    expect((await resolve("Base pressure limit", "sem-a")).node?.id).toBe("new-base");
    const gauge = await resolve("Pirani gauge offset", "sem-a", true);
    expect(gauge.node?.id).not.toBe("old-gauge");
    expect(gauge.candidates.map((c) => c.id)).not.toContain("old-gauge");
    // An archived correction no longer hides the node it corrected.
    db.prepare("UPDATE kb_nodes SET status = 'archived' WHERE id = 'new-gauge'").run();
    expect((await resolve("Pirani gauge offset", "sem-a")).node?.id).toBe("old-gauge");
  });

  it("binds every value: quotes and match syntax in a name are searched as words", async () => {
    const name = 'pump" OR title:* NEAR("x';
    const answer = await resolve(name, "sem-a");
    expect(answer.node).toBeNull();
    for (const statement of sentStatements(bridge)) expect(statement.sql).not.toContain("NEAR");
  });

  it("keeps to its space", async () => {
    const other = "33333333-3333-4333-8333-333333333333";
    insertRow(db, "organizations", { id: other, name: "o", slug: "o", kind: "team" });
    insertNode(db, { id: "foreign", org_id: other, title: "Chiller loop" });
    expect((await resolve("Chiller loop")).node).toBeNull();
    expect((await resolveNodeName(other, "Chiller loop")).node?.id).toBe("foreign");
  });
});
