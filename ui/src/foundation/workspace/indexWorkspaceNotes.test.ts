import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge } from "../native/fakeBridge";
import { enterSpace, resetSpaceWorkForTests } from "../shell/start/enterSpace";
import { useSpaceStore, type CurrentUser } from "../stores/spaceStore";
import { indexWorkspaceNotes, registerNoteIndexing } from "./indexWorkspaceNotes";

const user: CurrentUser = { id: "u1", orgId: "u1", teamId: "u1", name: "ada", email: "", role: "engineer" };

beforeEach(() => {
  resetSpaceWorkForTests();
  useSpaceStore.getState().setCurrentUser(user);
});
afterEach(() => {
  uninstallFakeBridge();
  useSpaceStore.getState().setCurrentUser(null);
  vi.restoreAllMocks();
});

describe("the notes' index", () => {
  it("is brought up to date for the whole space when the space is entered", async () => {
    const bridge = installFakeBridge().on("workspace_index_update", () => ({ files: 2, chunks: 9, removed: 0 }));
    registerNoteIndexing();
    enterSpace("team-1", user);
    await vi.waitFor(() => expect(bridge.callsOf("workspace_index_update")).toHaveLength(1));
    expect(bridge.callsOf("workspace_index_update")[0].args).toEqual({ args: { org_id: "team-1" } });
  });

  it("logs a failed update and never rejects", async () => {
    installFakeBridge().on("workspace_index_update", () => {
      throw "Invalid account";
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(indexWorkspaceNotes("a/b")).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledWith("[workspace] note indexing failed", "Invalid account");
  });
});
