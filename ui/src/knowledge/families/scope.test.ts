import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, count, insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { linkGenerationToFamily, machineScope, machineScopeKeys } from "./scope";

let db: Sqlite;
const machine = (key: string, parent: string | null = null) =>
  insertRow(db, "equipment_registry", { id: `r-${key}`, org_id: ME, equipment_key: key, display_name: key, parent_key: parent });

beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  machine("sem");
  for (const g of ["sem-a", "sem-b", "sem-c"]) machine(g, "sem");
  machine("other");
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

describe("a family with three generations", () => {
  it("a generation's scope keys are itself and its family, not its siblings", async () => {
    expect(await machineScopeKeys(ME, "sem-b")).toEqual(["sem-b", "sem"]);
  });

  it("the family's scope keys include every generation", async () => {
    expect(await machineScopeKeys(ME, "sem")).toEqual(["sem", "sem-a", "sem-b", "sem-c"]);
  });

  it("a sibling is in the machine scope", async () => {
    expect([...(await machineScope(ME, "sem-b"))!].sort()).toEqual(["sem", "sem-a", "sem-b", "sem-c"]);
    expect(await machineScope(ME, "")).toBeNull();
    expect([...(await machineScope(ME, "other"))!]).toEqual(["other"]);
  });

  it("a machine the registry does not know is its own scope", async () => {
    expect(await machineScopeKeys(ME, "unknown")).toEqual(["unknown"]);
    expect(await machineScopeKeys(ME, null)).toEqual([]);
  });

  it("an unreadable registry gives the machine alone", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    db.exec("DROP TABLE equipment_registry");
    expect(await machineScopeKeys(ME, "sem-b")).toEqual(["sem-b"]);
    expect([...(await machineScope(ME, "sem-b"))!]).toEqual(["sem-b"]);
    expect(warn).toHaveBeenCalledTimes(2);
    warn.mockRestore();
  });
});

describe("linkGenerationToFamily", () => {
  it("registers a missing family without aliases and sets the parent", async () => {
    machine("tem-1");
    await linkGenerationToFamily({ orgId: ME, familyKey: "tem", familyDisplayName: "TEM line", generationKey: "tem-1" });
    expect(db.prepare("SELECT display_name, aliases, parent_key FROM equipment_registry WHERE equipment_key = 'tem'").get()).toEqual({
      display_name: "TEM line",
      aliases: "[]",
      parent_key: null,
    });
    expect(await machineScopeKeys(ME, "tem-1")).toEqual(["tem-1", "tem"]);
  });

  it("keeps an existing family as it is", async () => {
    await linkGenerationToFamily({ orgId: ME, familyKey: "sem", familyDisplayName: "renamed", generationKey: "other" });
    expect(count(db, "SELECT count(*) FROM equipment_registry WHERE equipment_key = 'sem'")).toBe(1);
    expect(db.prepare("SELECT display_name FROM equipment_registry WHERE equipment_key = 'sem'").pluck().get()).toBe("sem");
    expect(await machineScopeKeys(ME, "sem")).toEqual(["sem", "other", "sem-a", "sem-b", "sem-c"]);
  });
});
