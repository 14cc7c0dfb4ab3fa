// An HTML page in the page view: previewed in a frame sandboxed to scripts
// alone, from its preview file; switched to its source and back; and the
// frame's messages, taken only from that frame, opening only what they may.
import { act, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { useTabStore } from "../../../foundation/stores/tabStore";
import { closePageViewBench, DATA, openFile, openPageViewBench, renderStage, settle, type PageViewBench } from "../testing/pageViewBench";
import { previewFileName } from "./previewFile";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

const PAGE = "reports/page.html";
const TEXT = '<!doctype html><html><head><title>Run 7</title></head><body><a href="../other/note.md">note</a></body></html>';

let bench: PageViewBench;
afterEach(() => {
  document.documentElement.classList.remove("dark");
  closePageViewBench();
});

async function showPage(text = TEXT, extra: Record<string, string> = {}) {
  bench = openPageViewBench({ [PAGE]: text, ...extra });
  renderStage();
  openFile(PAGE);
  await settle();
}

const frame = () => document.querySelector("iframe") as HTMLIFrameElement;
const previewFile = () => bench.written.get(`${DATA}/html-preview/${previewFileName(PAGE)}`) ?? "";
const tabs = () => useTabStore.getState().tabs.map((t) => [t.type, t.entityId]);

function post(data: unknown, source: MessageEventSource | null = frame().contentWindow) {
  act(() => {
    window.dispatchEvent(new MessageEvent("message", { data, source }));
  });
}

describe("the preview", () => {
  it("shows the page's preview file in a frame sandboxed to scripts alone", async () => {
    await showPage();
    const f = frame();
    expect(f.getAttribute("sandbox")).toBe("allow-scripts");
    expect(f.title).toBe(`Preview of ${PAGE}`);
    expect(f.getAttribute("src")).toMatch(new RegExp(`^asset://localhost/%2Fdata%2Fhtml-preview%2F${previewFileName(PAGE).replace(".", "\\.")}\\?v=[0-9a-z-]+$`));
    expect(previewFile().startsWith('<!doctype html><html><head><meta charset="utf-8"><base href="asset://localhost/data/workspace/')).toBe(true);
    expect(previewFile()).toContain("/reports/\"><title>Run 7</title>");
    expect(screen.getByRole("button", { name: "Preview" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("switches to the source, whose edits the preview then shows", async () => {
    await showPage();
    await bench.user.click(screen.getByRole("button", { name: "Code" }));
    const source = screen.getByRole("textbox", { name: "HTML source" }) as HTMLTextAreaElement;
    expect(source.value).toBe(TEXT);
    await bench.user.type(source, "<p>added</p>");
    await bench.user.click(screen.getByRole("button", { name: "Preview" }));
    await settle();
    expect(previewFile()).toContain("</html><p>added</p><script>");
    expect(screen.getByRole("button", { name: "Save" })).toBeTruthy();
  });

  it("opens an empty page as its source, which stays while it is typed into", async () => {
    await showPage("");
    expect(frame()).toBeNull();
    await bench.user.type(screen.getByRole("textbox", { name: "HTML source" }), "<h1>New</h1>");
    expect((screen.getByRole("textbox", { name: "HTML source" }) as HTMLTextAreaElement).value).toBe("<h1>New</h1>");
    expect(screen.getByRole("button", { name: "Code" }).getAttribute("aria-pressed")).toBe("true");
  });

  it("tells the frame the window's theme when it changes", async () => {
    await showPage();
    const told = vi.spyOn(frame().contentWindow!, "postMessage");
    document.documentElement.classList.add("dark");
    await settle();
    expect(told).toHaveBeenCalledWith({ type: "zelt-theme", dark: true }, "*");
  });
});

describe("the frame's messages", () => {
  it.each([
    ["a climb to a sibling folder's note opens a note tab", "../other/note.md", ["workspace-file", "other/note.md"]],
    ["a picture beside the page opens a page view", "img/a.png", ["workspace-view", "reports/img/a.png"]],
    ["the query and the fragment are cut, the name decoded", "run%207.csv?x=1#top", ["workspace-view", "reports/run 7.csv"]],
    ["an encoded climb is refused", "%2e%2e/x.md", null],
    ["an encoded slash is refused", "a%2Fb.md", null],
    ["a climb above the space's folder opens nothing", "../../x.md", null],
    ["a fragment alone opens nothing", "#top", null],
  ])("zelt-open-path: %s", async (_case, href, opened) => {
    await showPage();
    const before = tabs();
    post({ type: "zelt-open-path", href });
    expect(tabs()).toEqual(opened ? [...before, opened] : before);
  });

  it("zelt-open-link opens web, mail and telephone addresses with the system, and nothing else", async () => {
    await showPage();
    for (const href of ["https://example.com/spec", "mailto:fab@example.com", "javascript:alert(1)", "file:///etc/passwd"])
      post({ type: "zelt-open-link", href });
    await settle();
    expect(bench.bridge.callsOf("plugin:shell|open").map((c) => (c.args as { path: string }).path)).toEqual([
      "https://example.com/spec",
      "mailto:fab@example.com",
    ]);
  });

  it("ignores a message from another source than its own frame", async () => {
    await showPage();
    const other = document.createElement("iframe");
    document.body.appendChild(other);
    const before = tabs();
    for (const source of [window, other.contentWindow, null]) {
      post({ type: "zelt-open-path", href: "../other/note.md" }, source);
      post({ type: "zelt-open-link", href: "https://example.com/" }, source);
    }
    await settle();
    expect(tabs()).toEqual(before);
    expect(bench.bridge.callsOf("plugin:shell|open")).toEqual([]);
    other.remove();
  });
});
