import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge, type RecordedCall } from "../foundation/native/fakeBridge";
import { forgetWorkspaceRoot } from "../foundation/workspace/absolutePath";
import { forgetEnsuredFolder } from "../foundation/workspace/client";
import { checkFileName } from "./checkFileName";
import { CHECK_PAGE_POLICY } from "./policy";
import { checkPageText, renderCheck } from "./renderCheck";
import { forgetStagedMathJax, STAGED_MATHJAX_NAME } from "../foundation/mathjax/stageMathJax";

const ROOT = "/data/workspace";
const BUNDLE = "window.MathJax = window.MathJax || {}; /* é */";
const bundleBytes = new TextEncoder().encode(BUNDLE).length;

let fake: FakeBridge;
let files: Map<string, string>;

const pathOf = (call: RecordedCall) => decodeURIComponent((call.options?.headers as Record<string, string>)["Zelt-Path"]);
const textOf = (call: RecordedCall) => new TextDecoder().decode(call.raw as Uint8Array);
const writes = () => fake.callsOf("plugin:fs|write_text_file");

beforeEach(() => {
  files = new Map();
  fake = installFakeBridge()
    .on("plugin:path|resolve_directory", () => "/data")
    .on("plugin:path|join", (a: { paths: string[] }) => a.paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|read_text_file", (a: { path: string }) => {
      if (!files.has(a.path)) throw `failed to open file at path: ${a.path}`;
      return files.get(a.path);
    })
    .on("plugin:fs|write_text_file", (_a: unknown, call: RecordedCall) => {
      files.set(pathOf(call), textOf(call));
      return null;
    })
    .on("ws_read", (a: { args: { path: string } }) => ({ content: `<!doctype html><p>${a.args.path}</p>`, size: 1 }))
    .on("ws_list", () => ({ root: ROOT, entries: [] }))
    .on("ws_mkdir", () => null)
    .on("render_check_run", () => JSON.stringify({ width: 960 }));
  vi.stubGlobal("fetch", vi.fn(async () => new Response(BUNDLE, { status: 200 })));
  forgetStagedMathJax();
  forgetEnsuredFolder();
  forgetWorkspaceRoot();
});

afterEach(() => {
  uninstallFakeBridge();
  vi.unstubAllGlobals();
});

describe("renderCheck", () => {
  it("writes the copy with the head right after the doctype, the base before the policy, the collector on one line", async () => {
    const report = await renderCheck("sp", "notes/page.html");
    expect(report.finished).toBe(true);
    expect(fake.callsOf("ws_read")[0].args).toEqual({ args: { path: "sp/notes/page.html", max_bytes: null } });
    expect(fake.callsOf("ws_list")[0].args).toEqual({ args: { path: "sp" } });
    const write = writes()[0];
    expect(pathOf(write)).toBe(`/data/html-preview/${checkFileName("sp", "notes/page.html")}`);
    const copy = textOf(write);
    expect(copy.startsWith('<!doctype html><meta charset="utf-8"><base href="asset://localhost/%2Fdata%2Fworkspace%2Fsp%2Fnotes%2F"')).toBe(false);
    expect(copy.startsWith('<!doctype html><meta charset="utf-8"><base href="asset://localhost/data/workspace/sp/notes/">')).toBe(true);
    const base = copy.indexOf("<base ");
    const policy = copy.indexOf(`<meta http-equiv="Content-Security-Policy" content="${CHECK_PAGE_POLICY.replace(/"/g, "&quot;")}">`);
    const script = copy.indexOf("<script>");
    expect(base).toBeGreaterThan(0);
    expect(policy).toBeGreaterThan(base);
    expect(script).toBeGreaterThan(policy);
    const collector = copy.slice(script, copy.indexOf("</script>", script));
    expect(collector).not.toContain("\n");
    expect(copy.endsWith("<p>sp/notes/page.html</p>")).toBe(true);
    expect(fake.callsOf("plugin:fs|mkdir")[0].args).toMatchObject({ path: "/data/html-preview" });
  });

  it("refuses a page outside the space's folder before anything is read or written", async () => {
    await expect(renderCheck("sp", "../other/page.html")).rejects.toBe(
      "The path ../other/page.html leads out of the space's workspace folder.",
    );
    expect(fake.calls).toEqual([]);
  });

  it("calls render_check_run with the name, a fresh UUID token, the width and 20 s", async () => {
    await renderCheck("sp", "a.html", 1200);
    await renderCheck("sp", "a.html");
    const calls = fake.callsOf("render_check_run").map((c) => c.args as Record<string, unknown>);
    expect(Object.keys(calls[0])).toEqual(["fileName", "token", "width", "timeoutMs"]);
    expect(calls[0]).toMatchObject({ fileName: checkFileName("sp", "a.html"), width: 1200, timeoutMs: 20000 });
    expect(calls[1]).toMatchObject({ width: 960 });
    for (const c of calls) expect(c.token).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(calls[0].token).not.toBe(calls[1].token);
    // The collector in the copy carries the call's token.
    expect(textOf(writes()[1])).toContain(`var TOKEN = "${calls[1].token}";`);
  });

  it("a rejected call gives the empty finished report with the first 200 characters of the reason", async () => {
    fake.on("render_check_run", () => {
      throw "no check page check-1.html " + "x".repeat(300);
    });
    const report = await renderCheck("sp", "a.html", 700);
    expect(report).toMatchObject({ finished: true, width: 700, overflow: { pageWidth: 700, wider: [] } });
    expect(report.scriptErrors).toEqual([
      "The check could not take the page's report: " + ("no check page check-1.html " + "x".repeat(300)).slice(0, 200),
    ]);
  });

  it.each([[null], ["not json"], ["[1, 2]"], ['"text"']])("an answer of %j gives the empty report, not finished", async (answer) => {
    fake.on("render_check_run", () => answer);
    const report = await renderCheck("sp", "a.html");
    expect(report.finished).toBe(false);
    expect(report.width).toBe(960);
    expect(report.scriptErrors).toEqual([]);
  });

  it("two checks at once never overlap", async () => {
    let running = 0;
    let most = 0;
    const releases: (() => void)[] = [];
    fake.on("render_check_run", () => {
      running++;
      most = Math.max(most, running);
      return new Promise((resolve) =>
        releases.push(() => {
          running--;
          resolve("{}");
        }),
      );
    });
    const first = renderCheck("sp", "a.html");
    const second = renderCheck("sp", "b.html");
    const third = renderCheck("sp", "a.html");
    for (let i = 0; i < 3; i++) {
      await vi.waitFor(() => expect(releases.length).toBe(i + 1));
      await new Promise((r) => setTimeout(r, 10));
      expect(running).toBe(1);
      releases[i]();
    }
    await Promise.all([first, second, third]);
    expect(most).toBe(1);
  });

  it("stages the local MathJax bundle once per run, and keeps a copy of the right length", async () => {
    const page = '<!doctype html><script async src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js"></script>\\(x\\)';
    const staged = `/data/html-preview/${STAGED_MATHJAX_NAME}`;
    const check = () => checkPageText({ text: page, absolute: `${ROOT}/sp/m.html`, space: "sp", path: "m.html" });

    await check();
    await check();
    expect(writes().filter((w) => pathOf(w) === staged)).toHaveLength(1);
    expect(files.get(staged)).toBe(BUNDLE);
    const copy = files.get(`/data/html-preview/${checkFileName("sp", "m.html")}`)!;
    expect(copy).not.toContain("cdn.jsdelivr.net/npm/mathjax");
    expect(copy).toContain(`<script async src="asset://localhost/${encodeURIComponent(staged)}"></script>`);
    expect(copy).toContain("M.loader.paths.mathjax");

    // A new run finds a copy of the bundle's UTF-8 length and leaves it; one of another length is rewritten.
    forgetStagedMathJax();
    await check();
    expect(writes().filter((w) => pathOf(w) === staged)).toHaveLength(1);
    expect(bundleBytes).toBeGreaterThan(BUNDLE.length);
    files.set(staged, BUNDLE.replace("é", "e"));
    forgetStagedMathJax();
    await check();
    expect(writes().filter((w) => pathOf(w) === staged)).toHaveLength(2);
  });

  it("a failed staging leaves the page as it is and is tried again next time", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 404 })));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const page = '<script src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-svg.js"></script>';
    await checkPageText({ text: page, absolute: `${ROOT}/sp/m.html`, space: "sp", path: "m.html" });
    const name = `/data/html-preview/${checkFileName("sp", "m.html")}`;
    expect(files.get(name)).toContain("cdn.jsdelivr.net/npm/mathjax@3/es5/tex-svg.js");
    expect(warn.mock.calls[0].join(" ")).toContain("MathJax bundle missing (404)");
    vi.stubGlobal("fetch", vi.fn(async () => new Response(BUNDLE, { status: 200 })));
    await checkPageText({ text: page, absolute: `${ROOT}/sp/m.html`, space: "sp", path: "m.html" });
    expect(files.get(name)).not.toContain("cdn.jsdelivr.net/npm/mathjax");
    warn.mockRestore();
  });
});
