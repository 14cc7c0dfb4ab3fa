// The workspace hooks: what they cache under which keys, what a change
// refreshes, and the toasts of failed changes.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { ME, signIn, signOut, TEAM } from "../../test/fixtures";
import { installWorkspaceBridge } from "../../test/workspace";
import { workspaceKeys } from "../data/cache/queryKeys";
import { makeQueryClient } from "../data/cache/queryClient";
import { uninstallFakeBridge, type FakeBridge } from "../native/fakeBridge";
import {
  useCreateWorkspaceFolder,
  useDeleteWorkspacePath,
  useRenameWorkspacePath,
  useWorkspaceBinary,
  useWorkspaceFile,
  useWorkspaceListing,
  useWorkspaceSearch,
  useWriteWorkspaceBytes,
  useWriteWorkspaceFile,
} from "./index";

let fake: FakeBridge;
let client: QueryClient;
let toasts: string[];

const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
const hook = <T,>(use: () => T) => renderHook(use, { wrapper }).result;

beforeEach(() => {
  fake = installWorkspaceBridge();
  client = makeQueryClient();
  signIn();
  toasts = [];
  vi.spyOn(toast, "error").mockImplementation((message) => {
    toasts.push(String(message));
    return "";
  });
});
afterEach(() => {
  client.clear();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

describe("the reading hooks", () => {
  it("cache the listing, the text and the bytes under the space's keys", async () => {
    fake
      .on("ws_list", () => ({ root: "/data/workspace", entries: [{ name: "a.md", path: `${ME}/notes/a.md`, is_dir: false, size: 1, modified_at: "" }] }))
      .on("ws_read_binary", () => ({ data: [9], size: 1, mime_type: "image/png" }));
    const listing = hook(() => useWorkspaceListing("notes"));
    const file = hook(() => useWorkspaceFile("notes/a.md", TEAM));
    const bytes = hook(() => useWorkspaceBinary("p.png"));
    await waitFor(() => expect(listing.current.isSuccess && file.current.isSuccess && bytes.current.isSuccess).toBe(true));
    expect(listing.current.data?.entries.map((e) => e.path)).toEqual(["notes/a.md"]);
    expect(client.getQueryData(workspaceKeys.list(ME, "notes"))).toEqual(listing.current.data);
    expect(client.getQueryData(workspaceKeys.file(TEAM, "notes/a.md"))).toMatchObject({ content: `${TEAM}/notes/a.md` });
    expect(client.getQueryData(workspaceKeys.binary(ME, "p.png"))).toMatchObject({ data: new Uint8Array([9]) });
  });

  it("search only for a query that is not blank", async () => {
    const blank = hook(() => useWorkspaceSearch("   "));
    const pump = hook(() => useWorkspaceSearch("pump"));
    await waitFor(() => expect(pump.current.isSuccess).toBe(true));
    expect(blank.current.fetchStatus).toBe("idle");
    expect(fake.callsOf("ws_search").map((c) => c.args)).toEqual([{ args: { query: "pump" } }]);
    expect(client.getQueryData(workspaceKeys.search(ME, "pump"))).toEqual([]);
  });
});

describe("the changes", () => {
  const failing = (message: unknown) => () => {
    throw message;
  };

  it.each<[string, string, () => Promise<unknown>, unknown, string]>([
    ["a text write", "ws_write", () => run(useWriteWorkspaceFile, { path: "a.md", content: "x" }), "Disk full", "Save failed: Disk full"],
    ["a folder", "ws_mkdir", () => run(useCreateWorkspaceFolder, { path: "d" }), "Exists", "Create folder failed: Exists"],
    ["a delete", "ws_delete", () => run(useDeleteWorkspacePath, { path: "a.md" }), "Not found", "Delete failed: Not found"],
    ["a rename", "ws_rename", () => run(useRenameWorkspacePath, { from: "a.md", to: "b.md" }), "Busy", "Rename failed: Busy"],
    ["a rename", "ws_rename", () => run(useRenameWorkspacePath, { from: "a.md", to: "b.md" }), { code: 3 }, "Rename failed: Unknown error"],
    ["a rename", "ws_rename", () => run(useRenameWorkspacePath, { from: "a.md", to: "b.md" }), new Error("Gone"), "Rename failed: Gone"],
    ["a refused path", "ws_rename", () => run(useRenameWorkspacePath, { from: "a.md", to: "../b.md" }), null,
      "Rename failed: The path ../b.md leads out of the space's workspace folder."],
  ])("%s that fails with %j shows one toast", async (_what, command, change, message, shown) => {
    if (message !== null) fake.on(command, failing(message));
    await change();
    expect(toasts).toEqual([shown]);
  });

  it("a byte write that fails shows no toast of its own, nor the general one", async () => {
    fake.on("ws_write_binary", failing("Disk full"));
    const error = await run(useWriteWorkspaceBytes, { path: "a.png", bytes: [1] });
    expect(error).toBe("Disk full");
    expect(toasts).toEqual([]);
  });

  const seeded = [
    workspaceKeys.file(ME, "notes/a.md"),
    workspaceKeys.list(ME, "notes"),
    workspaceKeys.list(ME, ""),
    workspaceKeys.file(ME, "notes/b.md"),
    workspaceKeys.search(ME, "pump"),
  ];
  const refreshed = () => seeded.filter((key) => client.getQueryState(key)?.isInvalidated).map((key) => key.slice(1));

  it.each<[string, () => Promise<unknown>, unknown[][]]>([
    ["a text write refreshes the file and its folder", () => run(useWriteWorkspaceFile, { path: "notes/a.md", content: "x" }),
      [["file", ME, "notes/a.md"], ["list", ME, "notes"]]],
    ["a folder refreshes the workspace", () => run(useCreateWorkspaceFolder, { path: "d" }), seeded.map((k) => k.slice(1))],
    ["a delete refreshes the workspace", () => run(useDeleteWorkspacePath, { path: "notes/a.md" }), seeded.map((k) => k.slice(1))],
    ["a rename refreshes the workspace", () => run(useRenameWorkspacePath, { from: "notes/a.md", to: "b.md" }), seeded.map((k) => k.slice(1))],
    ["a byte write refreshes the workspace", () => run(useWriteWorkspaceBytes, { path: "notes/p.png", bytes: [1] }), seeded.map((k) => k.slice(1))],
  ])("%s", async (_what, change, expected) => {
    for (const key of seeded) client.setQueryData(key, "seen");
    expect(await change()).toBeUndefined();
    expect(refreshed()).toEqual(expected);
    expect(toasts).toEqual([]);
  });

  it("a text write in a given space refreshes that space's keys", async () => {
    client.setQueryData(workspaceKeys.file(TEAM, "a.md"), "seen");
    client.setQueryData(workspaceKeys.file(ME, "a.md"), "seen");
    await run(useWriteWorkspaceFile, { path: "a.md", content: "x", space: TEAM });
    expect(client.getQueryState(workspaceKeys.file(TEAM, "a.md"))?.isInvalidated).toBe(true);
    expect(client.getQueryState(workspaceKeys.file(ME, "a.md"))?.isInvalidated).toBe(false);
    expect(fake.callsOf("ws_write")[0].args).toEqual({ args: { path: `${TEAM}/a.md`, content: "x", reason: "user" } });
  });
});

/** Runs the mutation to its end, refreshes included; answers its error, if any. */
async function run<V>(use: () => { mutateAsync: (v: V) => Promise<unknown> }, variables: V): Promise<unknown> {
  const mutation = hook(use);
  let error: unknown;
  await act(async () => {
    await mutation.current.mutateAsync(variables).catch((e: unknown) => {
      error = e;
    });
  });
  return error;
}
