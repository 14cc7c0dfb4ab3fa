// Making and renaming team spaces on the natively prepared database.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, count, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { NAME_TEXTS, SIGN_IN_FIRST } from "../spaceTexts";
import { addMember, addTeam } from "../testing/spaceFixtures";
import { createTeamSpace, renameTeamSpace } from "./teamSpaces";

let db: Sqlite;
const me = () => useSpaceStore.getState().currentUser;

beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

describe("createTeamSpace", () => {
  it("writes the space and its owner, named as cleaned", async () => {
    const made = await createTeamSpace(me(), "  Service   team Graz ");
    expect(made.ok).toBe(true);
    const space = made.ok ? made.value : null;
    expect(space).toMatchObject({ name: "Service team Graz", kind: "team", role: "owner" });
    expect(db.prepare("SELECT name, slug, kind FROM organizations WHERE id = ?").get(space!.id)).toEqual({
      name: "Service team Graz",
      slug: space!.id,
      kind: "team",
    });
    expect(db.prepare("SELECT user_id, role, display_name, status FROM space_members WHERE space_id = ?").all(space!.id)).toEqual([
      { user_id: ME, role: "owner", display_name: "me", status: "active" },
    ]);
  });

  it("refuses a name that differs from one of the user's team spaces only in letter case", async () => {
    addTeam(db, "t1", "Etch team");
    addMember(db, "t1", ME, { role: "member" });
    expect(await createTeamSpace(me(), "ETCH TEAM")).toEqual({ ok: false, reason: NAME_TEXTS.taken("ETCH TEAM") });
    expect(count(db, "SELECT count(*) FROM organizations WHERE kind = 'team'")).toBe(1);
  });

  it("takes a name another person's team space has, and refuses without a user", async () => {
    addTeam(db, "t2", "Litho");
    addMember(db, "t2", "someone-else", { role: "owner" });
    expect((await createTeamSpace(me(), "Litho")).ok).toBe(true);
    expect(await createTeamSpace(null, "Litho 2")).toEqual({ ok: false, reason: SIGN_IN_FIRST });
  });

  it("leaves neither row when the member row cannot be written", async () => {
    db.exec("CREATE TRIGGER refuse_member BEFORE INSERT ON space_members BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    await expect(createTeamSpace(me(), "Etch")).rejects.toMatch(/disk full/);
    expect(count(db, "SELECT count(*) FROM organizations WHERE kind = 'team'")).toBe(0);
    expect(count(db, "SELECT count(*) FROM space_members")).toBe(0);
  });
});

describe("renameTeamSpace", () => {
  beforeEach(() => {
    addTeam(db, "t1", "Etch");
    addMember(db, "t1", ME, { role: "owner" });
    addTeam(db, "t2", "Litho");
    addMember(db, "t2", ME, { role: "member" });
  });

  it("renames an owner's space and stamps the change", async () => {
    expect(await renameTeamSpace(ME, "t1", " Etch  bay ")).toEqual({ ok: true, value: undefined });
    const row = db.prepare("SELECT name, name_changed_at FROM organizations WHERE id = 't1'").get() as { name: string; name_changed_at: string };
    expect(row.name).toBe("Etch bay");
    expect(row.name_changed_at).toMatch(/^\d{4}-\d\d-\d\dT/);
  });

  it.each([
    ["a space that is not the user's", "t9", "New", NAME_TEXTS.notYours],
    ["a space where the user is no owner", "t2", "New", NAME_TEXTS.notOwner],
    ["the name of another of the user's spaces", "t1", "litho", NAME_TEXTS.taken("litho")],
    ["Personal", "t1", "personal ", NAME_TEXTS.personal],
  ])("refuses %s", async (_case, space, name, reason) => {
    expect(await renameTeamSpace(ME, space, name)).toEqual({ ok: false, reason });
    expect((db.prepare("SELECT name FROM organizations WHERE id = 't1'").get() as { name: string }).name).toBe("Etch");
  });
});
