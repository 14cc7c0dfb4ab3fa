// Stored profiles on the natively prepared database: which one applies, what
// a save and an activation write, the reading guide around them, and the
// window's current profile after a load.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { addMe, addSpace, insertRow, ME, signIn, signOut, TEAM } from "../test/fixtures";
import { installSqlBridge } from "../test/nativeDb";
import { sqlExecute, type SqlStatement } from "../test/nativeDb/sqliteBridge";
import * as data from "../foundation/data";
import { readingGuide } from "../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../foundation/native/fakeBridge";
import { resetSpaceWorkForTests } from "../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../foundation/stores/spaceStore";
import { installProfileLoading, loadProfile, useCurrentProfile } from "./currentProfile";
import { DEFAULT_PROFILE, emptyProfile } from "./profile";
import { activateProfile, activeProfile, listProfiles, saveProfile } from "./profiles";

const OTHER = "33333333-3333-4333-8333-333333333333";
let db: Sqlite;
let bridge: FakeBridge;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 11, 16, 9) });
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  data.invalidateReadingGuide();
  resetSpaceWorkForTests();
  installProfileLoading();
  useCurrentProfile.setState({ current: DEFAULT_PROFILE });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const profileRow = (id: string, scope: "org" | "user", active: boolean, owner: string | null = scope === "user" ? ME : null) =>
  insertRow(db, "workflow_profiles", { id, org_id: ME, scope, owner_user_id: owner, name: id, profile_json: {}, is_active: active ? 1 : 0 });
const activeIds = () => db.prepare("SELECT id FROM workflow_profiles WHERE is_active = 1 ORDER BY id").pluck().all();
const user = () => useSpaceStore.getState().currentUser!;

describe("the profile that applies", () => {
  it("is the user's own active one over the space's, then the space's, then the default", async () => {
    profileRow("shared", "org", true);
    profileRow("mine", "user", true);
    insertRow(db, "users", { id: OTHER, org_id: ME, name: "other", email: "", role: "engineer" });
    profileRow("someone-else", "user", true, OTHER);
    expect(activeProfile(await listProfiles(ME), ME).id).toBe("mine");
    expect(activeProfile(await listProfiles(ME), OTHER).id).toBe("someone-else");

    await activateProfile(ME, "user", ME, null);
    expect(activeProfile(await listProfiles(ME), ME).id).toBe("shared");
    expect(activeIds()).toEqual(["shared", "someone-else"]);

    await activateProfile(ME, "org", ME, null);
    expect(activeProfile(await listProfiles(ME), ME)).toBe(DEFAULT_PROFILE);
  });

  it("activating one turns the others of its scope off, and keeps the earlier one when the second write fails", async () => {
    profileRow("first", "org", true);
    profileRow("second", "org", false);
    profileRow("mine", "user", true);
    await activateProfile(ME, "org", ME, "second");
    expect(activeIds()).toEqual(["mine", "second"]);

    db.exec(`CREATE TEMP TRIGGER refuse_first BEFORE UPDATE OF is_active ON workflow_profiles
             WHEN NEW.id = 'first' AND NEW.is_active = 1 BEGIN SELECT RAISE(ABORT, 'disk full'); END`);
    await expect(activateProfile(ME, "org", ME, "first")).rejects.toBeTruthy();
    expect(activeIds()).toEqual(["mine", "second"]);
  });
});

describe("saving", () => {
  it("inserts a new profile inactive with a new id, and updates only name, content and time of an existing one", async () => {
    const profile = { ...emptyProfile(), labels: { findings: "Observations" } };
    const id = await saveProfile({ id: null, space: ME, scope: "user", user: ME, name: "Mine", profile });
    const stored = () => db.prepare("SELECT * FROM workflow_profiles WHERE id = ?").get(id) as Record<string, unknown>;
    expect(stored()).toMatchObject({ org_id: ME, scope: "user", owner_user_id: ME, name: "Mine", is_active: 0 });
    expect(JSON.parse(stored().profile_json as string)).toEqual(profile);

    vi.setSystemTime(Date.UTC(2026, 11, 16, 10));
    await saveProfile({ id, space: ME, scope: "user", user: ME, name: "Renamed", profile: emptyProfile() });
    expect(stored()).toMatchObject({ name: "Renamed", is_active: 0, updated_at: "2026-12-16T10:00:00.000Z" });
    expect(JSON.parse(stored().profile_json as string)).toEqual(emptyProfile());
    expect(await listProfiles(ME)).toHaveLength(1);
  });

  it("forgets the space's reading guide on save and on activation, so it is read again", async () => {
    const forget = vi.spyOn(data, "invalidateReadingGuide");
    const guide = { reading: "Part numbers are BW-x.", filing: "", indexing: "" };
    const id = await saveProfile({ id: null, space: ME, scope: "org", user: ME, name: "Shared", profile: { ...emptyProfile(), reading_guide: guide } });
    expect(await readingGuide(ME)).toBeNull();
    await activateProfile(ME, "org", ME, id);
    expect(await readingGuide(ME)).toEqual(guide);
    expect(forget.mock.calls).toEqual([[ME], [ME]]);
  });
});

describe("loading the current profile", () => {
  /** Holds each profile read until the test lets it answer. */
  function holdReads() {
    const held: (() => void)[] = [];
    bridge.on(
      "db_execute",
      ({ args }: { args: SqlStatement }) =>
        new Promise((resolve) => {
          const rows = sqlExecute(db, args);
          held.push(() => resolve(rows));
        }),
    );
    return held;
  }

  it("of two overlapping loads, the later one wins even when the first answers last", async () => {
    profileRow("old", "org", true);
    const held = holdReads();
    const first = loadProfile(ME, user());
    await vi.advanceTimersByTimeAsync(0);
    db.prepare("UPDATE workflow_profiles SET is_active = 0").run();
    profileRow("new", "org", true);
    const second = loadProfile(ME, user());
    await vi.advanceTimersByTimeAsync(0);
    expect(held).toHaveLength(2);
    held[1]();
    await second;
    held[0]();
    await first;
    expect(useCurrentProfile.getState().current.id).toBe("new");
  });

  it("a failing read gives the default and says so in the log", async () => {
    useCurrentProfile.setState({ current: { ...DEFAULT_PROFILE, id: "stale", name: "Stale" } });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("db_execute", () => {
      throw "no such table: workflow_profiles";
    });
    await loadProfile(ME, user());
    expect(useCurrentProfile.getState().current).toBe(DEFAULT_PROFILE);
    expect(warn).toHaveBeenCalledWith("[workflow] profile load failed; using default");
  });
});
