// The local start over the natively prepared database, behind the fake bridge.
import { cleanup, render, screen } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installSqlBridge } from "../../../test/nativeDb";
import { uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { useSpaceStore } from "../../stores/spaceStore";
import { AppGate } from "./AppGate";
import { installSpaceWork, resetSpaceWorkForTests } from "./enterSpace";
import { ensureLocalStart, forgetLocalStartForTests } from "./startLocal";

const ID = "0b6c3f7e-5a41-4f63-9d0a-3d2a9d1c4e10";

let db: Database;
let bridge: FakeBridge;
const rows = (sql: string, ...params: unknown[]) => db.prepare(sql).raw(true).all(...params);

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  forgetLocalStartForTests();
  resetSpaceWorkForTests();
  useSpaceStore.getState().setCurrentUser(null);
  useSpaceStore.getState().setLocalLogin(null);
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  vi.restoreAllMocks();
});

const identity = (login: string) => bridge.on("local_identity", () => ({ id: ID, login, created_at: "2026-01-01T00:00:00Z" }));

describe("the local start", () => {
  it("two concurrent starts make one identity call and write the personal space's rows once", async () => {
    identity("ada");
    const first = ensureLocalStart();
    const second = ensureLocalStart();
    expect(second).toBe(first);
    await Promise.all([first, second]);
    expect(bridge.callsOf("local_identity")).toHaveLength(1);
    expect(useSpaceStore.getState()).toMatchObject({
      currentUserId: ID,
      orgId: ID,
      personalOrgId: ID,
      spaceKind: "personal",
      accountKind: "local",
      localLogin: "ada",
      currentUser: { id: ID, orgId: ID, teamId: ID, name: "ada", email: "", role: "engineer" },
    });
    expect(rows("SELECT id, name, slug FROM organizations WHERE id = ?", ID)).toEqual([[ID, "ada's workspace", ID]]);
    expect(rows("SELECT id, org_id, name, email, role FROM users WHERE id = ?", ID)).toEqual([[ID, ID, "ada", "", "engineer"]]);
  });

  it.each([
    ["a login of blanks", "   ", "You"],
    ["an empty login", "", "You"],
    ["a login with spaces around it", "  grace ", "grace"],
  ])("%s gives the name %j and its workspace row", async (_case, login, name) => {
    identity(login);
    await ensureLocalStart();
    expect(useSpaceStore.getState().currentUser?.name).toBe(name);
    expect(rows("SELECT name FROM organizations WHERE id = ?", ID)).toEqual([[`${name}'s workspace`]]);
  });

  it("a later start keeps the rows that are there", async () => {
    identity("ada");
    await ensureLocalStart();
    db.prepare("UPDATE organizations SET name = 'Renamed' WHERE id = ?").run(ID);
    forgetLocalStartForTests();
    identity("ada");
    await ensureLocalStart();
    expect(rows("SELECT name FROM organizations WHERE id = ?", ID)).toEqual([["Renamed"]]);
  });

  it("a failing bootstrap only logs; the start goes on into the space", async () => {
    identity("ada");
    bridge.on("db_execute", () => {
      throw "Database error: disk I/O error";
    });
    const indexed: string[] = [];
    installSpaceWork({ indexWorkspaceNotes: (space) => void indexed.push(space) });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(ensureLocalStart()).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith("[Zelt] tenant bootstrap failed", "Database error: disk I/O error");
    await vi.waitFor(() => expect(indexed).toEqual([ID]));
  });

  it("a failed start is forgotten, so the next call runs anew", async () => {
    let calls = 0;
    bridge.on("local_identity", () => {
      calls++;
      if (calls === 1) throw "no identity";
      return { id: ID, login: "ada", created_at: "" };
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(ensureLocalStart()).rejects.toBe("no identity");
    await expect(ensureLocalStart()).resolves.toBeUndefined();
    expect(calls).toBe(2);
  });
});

describe("the start gate", () => {
  it("shows Loading... while starting, then why the start failed", async () => {
    let reject: (e: unknown) => void = () => {};
    bridge.on("local_identity", () => new Promise((_, r) => (reject = r)));
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    render(<AppGate />);
    expect(screen.getByText("Loading...")).toBeTruthy();
    reject("The identity file is unreadable");
    expect(await screen.findByText("Zelt could not start on this computer: The identity file is unreadable")).toBeTruthy();
    expect(error).toHaveBeenCalledWith("[Zelt] local start failed", "The identity file is unreadable");
  });
});
