// Who is in a team space, the owner's changes with their rules and stamps,
// the starting tick of taking back GitHub access, and the rules of a leave.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { LEAVE_TEXTS, MEMBER_TEXTS, REMOVE_MEMBER_TEXTS } from "../spaceTexts";
import { addMember, addTeam, memberRow } from "../testing/spaceFixtures";
import { leavePrompt } from "./leaveRules";
import { nextMemberStamp, removeMember, setMemberRole } from "./memberChanges";
import { hostListState, listSpaceMembers, type MemberEntry } from "./memberEntries";
import { removeAccessStartsTicked, removeAccessWarning } from "./removeAccess";

const T = "t1";
let db: Sqlite;

beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  addTeam(db, T, "Etch");
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
});

describe("the member list", () => {
  it("is the space's active rows, owners first, then by name", async () => {
    addMember(db, T, ME, { role: "member", name: "me" });
    addMember(db, T, "u-b", { role: "owner", name: "bea", github: "bea-gh" });
    addMember(db, T, "u-a", { role: "member", name: "Al" });
    addMember(db, T, "u-x", { role: "member", name: "Xena", status: "removed" });
    const members = await listSpaceMembers(T, ME);
    expect(members.map((m) => [m.name, m.role, m.github, m.me])).toEqual([
      ["bea", "owner", "bea-gh", false],
      ["Al", "member", null, false],
      ["me", "member", null, true],
    ]);
    expect(await hostListState(T, ME)).toBeNull();
  });

  it("is the host's list where the host keeps it, with the user's own login as theirs", async () => {
    addMember(db, T, ME, { role: "member", name: "me" });
    db.prepare("UPDATE organizations SET host_members_at = '2026-03-01T10:00:00.000Z', host_members_stale = 1 WHERE id = ?").run(T);
    insertRow(db, "space_host_me", { space_id: T, user_id: ME, login: "Me-Gh", role: "member", checked_at: "2026-03-01T10:00:00.000Z" });
    insertRow(db, "space_host_members", { space_id: T, login: "me-gh", display_name: "Me on the host", role: "member" });
    insertRow(db, "space_host_members", { space_id: T, login: "boss", display_name: "", role: "owner" });
    const members = await listSpaceMembers(T, ME);
    expect(members.map((m) => [m.userId, m.login, m.role, m.me])).toEqual([
      ["boss", "boss", "owner", false],
      [ME, "me-gh", "member", true],
    ]);
    expect(await hostListState(T, ME)).toEqual({ at: "2026-03-01T10:00:00.000Z", stale: true });
  });

  it("has no host time but counts as host-kept and stale when only the user's host row exists", async () => {
    insertRow(db, "space_host_me", { space_id: T, user_id: ME, login: "me-gh", role: "member", checked_at: "2026-03-01T10:00:00.000Z" });
    expect(await hostListState(T, ME)).toEqual({ at: "", stale: true });
  });
});

describe("roles and removals", () => {
  beforeEach(() => {
    addMember(db, T, ME, { role: "owner" });
    addMember(db, T, "u2", { role: "member" });
  });

  it("refuses to demote the only owner, and allows it once a second owner exists", async () => {
    expect(await setMemberRole(ME, T, ME, "member")).toEqual({ ok: false, reason: MEMBER_TEXTS.lastOwner });
    expect(memberRow(db, T, ME)?.role).toBe("owner");
    expect(await setMemberRole(ME, T, "u2", "owner")).toEqual({ ok: true });
    expect(await setMemberRole(ME, T, ME, "member")).toEqual({ ok: true });
    expect([memberRow(db, T, ME)?.role, memberRow(db, T, "u2")?.role]).toEqual(["member", "owner"]);
  });

  it.each([
    ["removing oneself", () => removeMember(ME, T, ME), MEMBER_TEXTS.notYourself],
    ["a non-owner's removal", () => removeMember("u2", T, ME), MEMBER_TEXTS.notOwner],
    ["a non-owner's role change", () => setMemberRole("u2", T, "u2", "owner"), MEMBER_TEXTS.notOwner],
    ["someone who is no member", () => removeMember(ME, T, "u9"), MEMBER_TEXTS.notMember],
  ])("refuses %s", async (_case, change, reason) => {
    expect(await change()).toEqual({ ok: false, reason });
    expect([memberRow(db, T, ME), memberRow(db, T, "u2")].map((r) => [r?.role, r?.status])).toEqual([
      ["owner", "active"],
      ["member", "active"],
    ]);
  });

  it("marks a removed member, stamped one millisecond after a row stamp ahead of this computer's clock", async () => {
    db.prepare("UPDATE space_members SET updated_at = '2026-05-01T12:00:00.000Z' WHERE user_id = 'u2'").run();
    vi.useFakeTimers({ now: Date.parse("2026-04-01T00:00:00.000Z"), toFake: ["Date"] });
    expect(await removeMember(ME, T, "u2")).toEqual({ ok: true });
    expect(memberRow(db, T, "u2")).toMatchObject({ status: "removed", updated_at: "2026-05-01T12:00:00.001Z" });
  });

  it("stamps now when the clock is ahead, reading either stored form", () => {
    const now = Date.parse("2026-04-01T00:00:00.000Z");
    expect(nextMemberStamp("2026-03-01 10:00:00", now)).toBe("2026-04-01T00:00:00.000Z");
    expect(nextMemberStamp("2026-04-01 00:00:00", now)).toBe("2026-04-01T00:00:00.001Z");
    expect(nextMemberStamp(null, now)).toBe("2026-04-01T00:00:00.000Z");
  });
});

describe("the starting tick of taking back GitHub access", () => {
  const invitation = [{ login: "Ana" }];
  it.each([
    // invited here, another member names it, invitations loaded, an open invitation for it → ticked, warning
    [true, false, true, false, true, ""],
    [false, false, true, false, false, REMOVE_MEMBER_TEXTS.notInvitedHere],
    [true, true, true, false, false, REMOVE_MEMBER_TEXTS.namedByOther],
    [true, false, false, false, false, ""],
    [true, false, true, true, false, REMOVE_MEMBER_TEXTS.notAccepted],
    [false, true, false, false, false, REMOVE_MEMBER_TEXTS.namedByOther],
  ])("invited %s, named by another %s, loaded %s, open %s: ticked %s", (invited, named, loaded, open, ticked, warning) => {
    const facts = {
      login: "ana",
      invitedHere: invited ? ["ANA"] : ["bea"],
      namedByOther: named,
      openInvitations: loaded ? (open ? invitation : [{ login: "bea" }]) : null,
    };
    expect(removeAccessStartsTicked(facts)).toBe(ticked);
    expect(removeAccessWarning(facts)).toBe(warning);
  });
});

describe("leaving", () => {
  const member = (role: "owner" | "member", me = false): MemberEntry => ({
    userId: me ? ME : `u-${Math.random()}`,
    login: "",
    name: "",
    role,
    github: null,
    joinedAt: "",
    me,
  });
  it.each([
    ["the only member, an owner", [member("owner", true)], LEAVE_TEXTS.onlyMemberOwner("Etch")],
    ["the only member otherwise", [member("member", true)], LEAVE_TEXTS.lastOne("Etch")],
    ["the only owner", [member("owner", true), member("member")], LEAVE_TEXTS.onlyOwner("Etch")],
  ])("is blocked for %s", (_case, members, text) => {
    expect(leavePrompt(members, "Etch", false, "github.com")).toEqual({ blocked: true, text });
  });

  it("asks otherwise, and a host-kept list never blocks", () => {
    expect(leavePrompt([member("owner", true), member("owner")], "Etch", false, "x")).toEqual({ blocked: false, text: LEAVE_TEXTS.repository("Etch") });
    expect(leavePrompt([member("owner", true)], "Etch", true, "gitlab.example.com")).toEqual({
      blocked: false,
      text: LEAVE_TEXTS.hostKept("Etch", "gitlab.example.com"),
    });
  });
});
