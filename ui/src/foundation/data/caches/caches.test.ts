// The short-lived caches, with the clock under the test's control.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { addMe, addSpace, insertRow, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import type { FakeBridge } from "../../native/fakeBridge";
import { uninstallFakeBridge } from "../../native/fakeBridge";
import { useSpaceStore } from "../../stores/spaceStore";
import { cachedCoverageMap, invalidateCoverageMap } from "./coverageMap";
import { invalidateReadingGuide, readingGuide } from "./readingGuide";
import { cachedWorkspaceText, clearWorkspaceTexts } from "./workspaceTexts";

let db: Sqlite;
let bridge: FakeBridge;
const queries = () => bridge.callsOf("db_execute").length;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 0, 31, 8) });
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  invalidateReadingGuide();
  invalidateCoverageMap();
  clearWorkspaceTexts();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the reading guide", () => {
  const guide = { reading: "Read the safety pages first.", filing: "File under the machine.", indexing: "Index error codes." };
  beforeEach(() => {
    insertRow(db, "workflow_profiles", { id: "p-user", org_id: ME, scope: "user", owner_user_id: ME, name: "Mine", profile_json: { reading_guide: { reading: "no" } }, is_active: 1 });
    insertRow(db, "workflow_profiles", { id: "p-old", org_id: ME, scope: "org", name: "Old", profile_json: { reading_guide: { reading: "old" } }, is_active: 0 });
    insertRow(db, "workflow_profiles", { id: "p-org", org_id: ME, scope: "org", name: "Org", profile_json: { labels: {}, reading_guide: guide }, is_active: 1 });
  });

  it("is read once within 60 seconds, and again after", async () => {
    expect(await readingGuide(ME)).toEqual(guide);
    vi.advanceTimersByTime(59_999);
    expect(await readingGuide(ME)).toEqual(guide);
    expect(queries()).toBe(1);
    vi.advanceTimersByTime(1);
    expect(await readingGuide(ME)).toEqual(guide);
    expect(queries()).toBe(2);
  });

  it("is read again after invalidateReadingGuide, for that space or for all", async () => {
    await readingGuide(ME);
    await readingGuide(TEAM);
    invalidateReadingGuide(TEAM);
    await readingGuide(ME);
    expect(queries()).toBe(2);
    await readingGuide(TEAM);
    expect(queries()).toBe(3);
    invalidateReadingGuide();
    await readingGuide(ME);
    await readingGuide(TEAM);
    expect(queries()).toBe(5);
  });

  it("a space without a guide keeps that answer too", async () => {
    expect(await readingGuide(TEAM)).toBeNull();
    expect(await readingGuide(TEAM)).toBeNull();
    expect(queries()).toBe(1);
  });

  it("a failed read is logged, counts as none, and is not kept", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("db_execute", () => {
      throw "Database error: database is locked";
    });
    expect(await readingGuide(ME)).toBeNull();
    expect(warn).toHaveBeenCalledWith("[reading] the organisation guide could not be read; reading without it", "Database error: database is locked");
    await readingGuide(ME);
    expect(queries()).toBe(2);
  });
});

describe("the coverage map", () => {
  it("keeps one entry for ten minutes, until its invalidation", async () => {
    const build = vi.fn(async () => "coverage");
    await cachedCoverageMap(ME, build);
    vi.advanceTimersByTime(599_999);
    await cachedCoverageMap(ME, build);
    expect(build).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    await cachedCoverageMap(ME, build);
    expect(build).toHaveBeenCalledTimes(2);
    invalidateCoverageMap();
    await cachedCoverageMap(ME, build);
    expect(build).toHaveBeenCalledTimes(3);
    await cachedCoverageMap(TEAM, build);
    await cachedCoverageMap(ME, build);
    expect(build).toHaveBeenCalledTimes(5);
  });
});

describe("extracted workspace texts", () => {
  it("are kept five minutes per space and path, and emptied when the space changes", async () => {
    const extract = vi.fn(async () => "text");
    await cachedWorkspaceText(ME, "a.md", extract);
    await cachedWorkspaceText(ME, "a.md", extract);
    await cachedWorkspaceText(ME, "b.md", extract);
    await cachedWorkspaceText(TEAM, "a.md", extract);
    expect(extract).toHaveBeenCalledTimes(3);
    vi.advanceTimersByTime(300_000);
    await cachedWorkspaceText(ME, "a.md", extract);
    expect(extract).toHaveBeenCalledTimes(4);
    useSpaceStore.getState().setCurrentSpace(TEAM, "team");
    await cachedWorkspaceText(ME, "a.md", extract);
    expect(extract).toHaveBeenCalledTimes(5);
  });

  it("hold six at most, dropping the oldest first", async () => {
    const extract = vi.fn(async () => "text");
    for (const name of ["1", "2", "3", "4", "5", "6", "7"]) await cachedWorkspaceText(ME, `${name}.pdf`, extract);
    await cachedWorkspaceText(ME, "7.pdf", extract);
    await cachedWorkspaceText(ME, "2.pdf", extract);
    expect(extract).toHaveBeenCalledTimes(7);
    await cachedWorkspaceText(ME, "1.pdf", extract);
    expect(extract).toHaveBeenCalledTimes(8);
  });
});
