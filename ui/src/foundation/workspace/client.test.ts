// The workspace client over the fake bridge: what it sends, what it answers,
// and what it refuses before anything is sent.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { ME, signIn, signOut, TEAM } from "../../test/fixtures";
import { installWorkspaceBridge, sentArgs, WORKSPACE_ROOT } from "../../test/workspace";
import { uninstallFakeBridge, type FakeBridge } from "../native/fakeBridge";
import { useSpaceStore } from "../stores/spaceStore";
import {
  NO_WORKSPACE,
  workspaceAbsolutePath,
  workspacePathProblem,
  wsDelete,
  wsGrep,
  wsList,
  wsMkdir,
  wsRead,
  wsReadBinary,
  wsRename,
  wsRunCommand,
  wsSearch,
  wsWrite,
  wsWriteBinary,
} from "./index";

let fake: FakeBridge;

beforeEach(() => {
  fake = installWorkspaceBridge();
  signIn();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const entry = (path: string) => ({ name: path.split(/[/\\]/).pop(), path, is_dir: false, size: 1, modified_at: "" });

describe("the path mapping", () => {
  it.each([
    ["", ME],
    [".", ME],
    ["/notes/a.md", `${ME}/notes/a.md`],
    ["notes/a.md", `${ME}/notes/a.md`],
  ])("the workspace path %j is sent as %j", async (folder, sent) => {
    await wsList(folder);
    expect(fake.callsOf("ws_list")[0].args).toEqual({ args: { path: sent } });
  });

  it.each([
    [ME, ""],
    [`${ME}\\notes\\a.md`, "notes/a.md"],
    [`${ME}/notes/`, "notes/"],
  ])("the answered path %j comes back as %j", async (answered, relative) => {
    fake.on("ws_list", () => ({ root: WORKSPACE_ROOT, entries: [entry(answered)] }));
    const listing = await wsList("");
    expect(listing).toEqual({ root: WORKSPACE_ROOT, entries: [{ ...entry(answered), path: relative }] });
  });
});

describe("paths that lead out of the space's folder", () => {
  const refused = ["..", "a/../b", "a\\..\\b", "a\\b", "a\0b", "C:/x", "c:", "C:\\x"];

  it.each(refused)("%j is refused by every operation and by the absolute path, with nothing sent", async (path) => {
    const text = `The path ${path} leads out of the space's workspace folder.`;
    expect(workspacePathProblem(path)).toBe(text);
    for (const attempt of [
      () => wsRead(path),
      () => wsWrite(path, "x"),
      () => wsRename(path, "ok.md"),
      () => wsRename("ok.md", path),
      () => workspaceAbsolutePath(ME, path),
    ])
      await expect(attempt()).rejects.toBe(text);
    expect(fake.calls).toEqual([]);
  });

  it.each(["..a", "a..b", "/notes/a.md"])("%j stays inside and is sent", async (path) => {
    expect(workspacePathProblem(path)).toBeNull();
    await wsRead(path);
    expect(fake.callsOf("ws_read")).toHaveLength(1);
  });
});

describe("workspaceAbsolutePath", () => {
  it.each([
    ["/data/workspace", "notes/a.md", `/data/workspace/${ME}/notes/a.md`],
    ["C:\\Users\\me\\Zelt\\workspace", "notes/a.md", `C:\\Users\\me\\Zelt\\workspace\\${ME}\\notes/a.md`],
    ["/data/workspace", "/notes/a.md", `/data/workspace/${ME}/notes/a.md`],
    ["/data/workspace", "", `/data/workspace/${ME}`],
  ])("under the root %j, %j is %j", async (root, path, absolute) => {
    fake.on("ws_list", () => ({ root, entries: [] }));
    expect(await workspaceAbsolutePath(ME, path)).toBe(absolute);
  });

  it("asks for the root once in the window", async () => {
    await workspaceAbsolutePath(ME, "a.md");
    await workspaceAbsolutePath(TEAM, "b.md");
    expect(fake.callsOf("ws_list")).toHaveLength(1);
  });
});

describe("without a space", () => {
  it.each<[string, () => Promise<unknown>]>([
    ["wsList", () => wsList("")],
    ["wsRead", () => wsRead("a.md")],
    ["wsWrite", () => wsWrite("a.md", "x")],
    ["wsMkdir", () => wsMkdir("d")],
    ["wsDelete", () => wsDelete("a.md")],
    ["wsRename", () => wsRename("a.md", "b.md")],
    ["wsReadBinary", () => wsReadBinary("a.png")],
    ["wsWriteBinary", () => wsWriteBinary("a.png", [1])],
    ["wsSearch", () => wsSearch("pump")],
    ["wsGrep", () => wsGrep("pump")],
    ["wsRunCommand", () => wsRunCommand("ls", 10, "run-1")],
    ["workspaceAbsolutePath", () => workspaceAbsolutePath("", "a.md")],
  ])("%s fails with the sign-in text and sends nothing", async (_name, attempt) => {
    signOut();
    await expect(attempt()).rejects.toBe(NO_WORKSPACE);
    expect(NO_WORKSPACE).toBe("Workspace unavailable: not signed in.");
    expect(fake.calls).toEqual([]);
  });
});

describe("the space's folder", () => {
  it("is made once per space, before the first operation that needs it", async () => {
    await wsWrite("a.md", "a");
    await wsWrite("b.md", "b");
    await wsRead("a.md");
    useSpaceStore.getState().setCurrentSpace(TEAM, "team");
    await wsWrite("a.md", "a");
    expect(sentArgs(fake).filter(([cmd]) => cmd.startsWith("ws_") && cmd !== "ws_read")).toEqual([
      ["ws_mkdir", { path: ME }],
      ["ws_write", { path: `${ME}/a.md`, content: "a", reason: "user" }],
      ["ws_write", { path: `${ME}/b.md`, content: "b", reason: "user" }],
      ["ws_mkdir", { path: TEAM }],
      ["ws_write", { path: `${TEAM}/a.md`, content: "a", reason: "user" }],
    ]);
  });

  it("is made again after a failed attempt, and the operation fails with it", async () => {
    fake.on("ws_mkdir", () => {
      throw "Permission denied";
    });
    await expect(wsWrite("a.md", "a")).rejects.toBe("Permission denied");
    fake.on("ws_mkdir", () => null);
    await wsWrite("a.md", "a");
    expect(fake.callsOf("ws_mkdir")).toHaveLength(2);
    expect(fake.callsOf("ws_write")).toHaveLength(1);
  });
});

describe("the operations", () => {
  it("work in the given space over the current one, and pass the write's reason", async () => {
    await wsWrite("a.md", "x", "agent", TEAM);
    await wsDelete("old.md", TEAM);
    await wsRename("b.md", "c.md", TEAM);
    await wsMkdir("d", TEAM);
    expect(sentArgs(fake)).toEqual([
      ["ws_mkdir", { path: TEAM }],
      ["ws_write", { path: `${TEAM}/a.md`, content: "x", reason: "agent" }],
      ["ws_delete", { path: `${TEAM}/old.md` }],
      ["ws_rename", { from: `${TEAM}/b.md`, to: `${TEAM}/c.md` }],
      ["ws_mkdir", { path: `${TEAM}/d` }],
    ]);
  });

  it("read bytes with max_bytes only when given, as its whole part, and answer them as bytes", async () => {
    fake.on("ws_read_binary", () => ({ data: [1, 2, 255], size: 3, mime_type: "image/png" }));
    const read = await wsReadBinary("p.png");
    await wsReadBinary("p.png", 1000.7);
    await wsReadBinary("p.png", -5);
    expect(fake.callsOf("ws_read_binary").map((c) => c.args)).toEqual([
      { args: { path: `${ME}/p.png` } },
      { args: { path: `${ME}/p.png`, max_bytes: 1000 } },
      { args: { path: `${ME}/p.png`, max_bytes: 0 } },
    ]);
    expect(read).toEqual({ data: new Uint8Array([1, 2, 255]), mime_type: "image/png", size: 3 });
    await wsWriteBinary("q.bin", new Uint8Array([7, 8]));
    expect(fake.callsOf("ws_write_binary")[0].args).toEqual({ args: { path: `${ME}/q.bin`, data: [7, 8] } });
  });

  it("run a command in the space's folder and answer its log path inside it", async () => {
    fake.on("run_command", () => ({ exit_code: 0, timed_out: false, log_path: `${ME}/.zelt/runs/run-1.log` }));
    const run = await wsRunCommand("ls", 30, "run-1");
    expect(fake.callsOf("run_command")[0].args).toEqual({ args: { cwd: ME, command: "ls", timeout_secs: 30, run_id: "run-1" } });
    expect(run).toMatchObject({ exit_code: 0, log_path: ".zelt/runs/run-1.log" });
  });
});

describe("search and grep", () => {
  it("keep only this space's entries, relative to its folder", async () => {
    fake.on("ws_search", () => [entry(`${ME}/pump.md`), entry(`${TEAM}/pump.md`), entry(ME), entry(`${ME}\\docs\\pump.pdf`)]);
    const found = await wsSearch("pump");
    expect(found.map((e) => e.path)).toEqual(["pump.md", "docs/pump.pdf"]);
    expect(fake.callsOf("ws_search")[0].args).toEqual({ args: { query: "pump" } });
  });

  it.each([
    [undefined, 120, 30],
    [10, 120, 10],
    [50, 200, 50],
  ])("grep with the limit %j asks for %j hits and answers at most %j of this space", async (limit, asked, kept) => {
    const hit = (space: string, n: number) => ({ path: `${space}/notes/${n}.md`, line_number: 1, line: "pump" });
    fake.on("ws_grep", (a: { args: { limit: number } }) =>
      Array.from({ length: a.args.limit }, (_, n) => hit(n % 3 === 0 ? TEAM : ME, n)),
    );
    const hits = await wsGrep("pump", limit);
    expect(fake.callsOf("ws_grep")[0].args).toEqual({ args: { query: "pump", limit: asked } });
    expect(hits).toHaveLength(kept);
    expect(hits.every((h) => /^notes\/\d+\.md$/.test(h.path) && Number(h.path.slice(6, -3)) % 3 !== 0)).toBe(true);
  });
});
