// @vitest-environment jsdom
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { addMe, addSpace, insertDocument, ME, signIn, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { useOnboardingStore } from "../../stores/onboardingStore";
import { useUIStore } from "../../stores/uiStore";
import { maybeAutoOpenChat } from "./autoOpenChat";

let db: Database;
let bridge: FakeBridge;

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  localStorage.clear();
  useOnboardingStore.setState({ chatAutoOpened: false });
  useUIStore.setState({ chatPanelOpen: false, mainWindowOpen: true });
});
afterEach(() => uninstallFakeBridge());

describe("the chat opened once for the first document", () => {
  it.each([
    ["no document: only the flag", 0, false],
    ["exactly one: the chat opens", 1, true],
    ["two: only the flag", 2, false],
  ])("%s", async (_case, documents, opens) => {
    for (let i = 0; i < documents; i++) insertDocument(db, { id: `d${i}` });
    insertDocument(db, { id: "elsewhere", org_id: TEAM });
    await maybeAutoOpenChat(ME);
    expect(useUIStore.getState().chatPanelOpen).toBe(opens);
    expect(useOnboardingStore.getState().chatAutoOpened).toBe(true);
    expect(JSON.parse(localStorage.getItem("zelt-onboarding")!)).toEqual({ chatAutoOpened: true });
  });

  it("once flagged, nothing is read or opened again", async () => {
    insertDocument(db, { id: "d0" });
    useOnboardingStore.setState({ chatAutoOpened: true });
    await maybeAutoOpenChat(ME);
    expect(useUIStore.getState().chatPanelOpen).toBe(false);
    expect(bridge.callsOf("db_execute")).toHaveLength(0);
  });

  it("a failure is ignored and leaves the flag unset", async () => {
    bridge.on("db_execute", () => {
      throw "Database error: locked";
    });
    await expect(maybeAutoOpenChat(ME)).resolves.toBeUndefined();
    expect(useOnboardingStore.getState().chatAutoOpened).toBe(false);
  });
});
