// The pieces the spaces and sync views share: both forms of relative time,
// the user's space entries on the native database, and the display name
// taken from the user's member entry.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, addSpace, insertRow, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { formatAgo, formatDateTime, formatMemberListAgo } from "../../../foundation/data/conventions/ago";
import { refreshDisplayName } from "./displayName";
import { listUserSpaces } from "./spaceEntries";

const NOW = Date.parse("2026-03-10T12:00:00.000Z");
const before = (ms: number) => new Date(NOW - ms).toISOString();
const S = 1000;
const MIN = 60 * S;
const H = 60 * MIN;
const D = 24 * H;

describe("relative times", () => {
  it.each([
    [59 * S, "just now"],
    [60 * S, "1 min ago"],
    [59 * MIN, "59 min ago"],
    [23 * H + 59 * MIN, "23 h ago"],
  ])("{ago} %i ms back reads %s", (ms, text) => {
    expect(formatAgo(before(ms), NOW)).toBe(text);
  });

  it("{ago} a day back is the local date and time, also from the stored form without a zone", () => {
    const at = before(D);
    expect(formatAgo(at, NOW)).toBe(formatDateTime(at));
    expect(formatAgo(at, NOW)).toMatch(/2026/);
    expect(formatAgo("2026-03-10 11:58:30", NOW)).toBe("1 min ago");
    expect(formatAgo("not a time", NOW)).toBe("");
  });

  it.each([
    [47 * H, "47 h ago"],
    [48 * H, "2 d ago"],
    [3 * D, "3 d ago"],
    [30 * S, "just now"],
    [90 * MIN, "2 h ago"],
  ])("the member list's form %i ms back reads %s", (ms, text) => {
    expect(formatMemberListAgo(before(ms), NOW)).toBe(text);
  });
});

describe("the user's spaces and the name in each", () => {
  let db: Sqlite;
  beforeEach(() => {
    ({ db } = installSqlBridge());
    addMe(db);
    signIn();
    useSpaceStore.getState().setLocalLogin("anna");
  });
  afterEach(() => {
    uninstallFakeBridge();
    signOut();
  });

  const team = (id: string, name: string, role: string, status = "active", me = ME) => {
    addSpace(db, id);
    db.prepare("UPDATE organizations SET name = ? WHERE id = ?").run(name, id);
    insertRow(db, "space_members", { space_id: id, user_id: me, role, status, display_name: `${name} member` });
  };

  it("lists Personal first, then the active team memberships by lower-cased name with their roles", async () => {
    team("t-b", "bench team", "member");
    team("t-a", "Assembly", "owner");
    team("t-c", "Cleanroom", "member", "removed");
    team("t-d", "Diffusion", "owner", "active", "someone-else");
    expect(await listUserSpaces(ME)).toEqual([
      { id: ME, name: "Personal", kind: "personal", role: "owner" },
      { id: "t-a", name: "Assembly", kind: "team", role: "owner" },
      { id: "t-b", name: "bench team", kind: "team", role: "member" },
    ]);
  });

  const enter = (space: string) => useSpaceStore.getState().setCurrentSpace(space, space === ME ? "personal" : "team");
  const shownName = () => useSpaceStore.getState().currentUser?.name;

  it("takes a team space's member name, and keeps the local login for an empty name and in Personal", async () => {
    team(TEAM, "Etch", "member");
    db.prepare("UPDATE space_members SET display_name = 'Anna Berg' WHERE space_id = ?").run(TEAM);
    enter(TEAM);
    await refreshDisplayName(TEAM);
    expect(shownName()).toBe("Anna Berg");

    enter(ME);
    await refreshDisplayName(ME);
    expect(shownName()).toBe("anna");

    db.prepare("UPDATE space_members SET display_name = '  ' WHERE space_id = ?").run(TEAM);
    enter(TEAM);
    await refreshDisplayName(TEAM);
    expect(shownName()).toBe("anna");
  });

  it("reads the host-kept list's own row where the host keeps the people", async () => {
    team(TEAM, "Etch", "member");
    db.prepare("UPDATE organizations SET host_members_at = '2026-03-10T10:00:00.000Z' WHERE id = ?").run(TEAM);
    insertRow(db, "space_host_me", { space_id: TEAM, user_id: ME, login: "aberg", role: "member", checked_at: "2026-03-10T10:00:00.000Z" });
    insertRow(db, "space_host_members", { space_id: TEAM, login: "aberg", display_name: "A. Berg (host)", role: "member" });
    enter(TEAM);
    await refreshDisplayName(TEAM);
    expect(shownName()).toBe("A. Berg (host)");
  });

  it("leaves the name alone when the space changed while its row was read", async () => {
    team(TEAM, "Etch", "member");
    enter(TEAM);
    const pending = refreshDisplayName(TEAM);
    enter(ME);
    await pending;
    expect(shownName()).toBe("me");
  });
});
