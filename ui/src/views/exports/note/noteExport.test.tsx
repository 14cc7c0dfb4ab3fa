import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { addMe, insertNode, ME, signIn } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { resetWorkspaceClient } from "../../../test/workspace";
import { clearToasts, toastTexts } from "../../spaces/testing/recordedToasts";
import { EXPORT_TEXTS as T } from "../exportTexts";
import { exportNote, type NoteExportKind } from "./exportNote";
import { CARRIED_FONTS, forgetFormulaStyle } from "./formulaStyle";
import { NoteExportMenu } from "./NoteExportMenu";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
const PNG_DATA = "data:image/png;base64,iVBORwECAw==";
const fontBytes = (address: string) => new TextEncoder().encode(`font ${address}`);

let bridge: FakeBridge;
let db: Database;
let images: Map<string, Uint8Array>;
let saveAnswer: string | null;

beforeEach(() => {
  ({ bridge, db } = installSqlBridge());
  addMe(db);
  signIn();
  resetWorkspaceClient();
  forgetFormulaStyle();
  clearToasts();
  images = new Map([[`${ME}/notes/img/pump.png`, PNG], [`${ME}/notes/img/seal kit.png`, PNG]]);
  saveAnswer = "/home/me/out/file";
  bridge
    .on("ws_read_binary", ({ args }: { args: { path: string } }) => {
      const data = images.get(args.path);
      if (!data) throw `File not found: ${args.path}`;
      return { data: Array.from(data), mime_type: "image/png", size: data.length };
    })
    .on("plugin:dialog|save", () => saveAnswer)
    .on("export_write_file", () => null)
    .on("export_pdf_native", () => null);
  vi.stubGlobal(
    "fetch",
    vi.fn(async (address: string) => new Response(fontBytes(address), { status: 200 })),
  );
});

afterEach(() => {
  uninstallFakeBridge();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const written = () => bridge.callsOf("export_write_file").map((c) => (c.args as { args: { path: string; contents: string } }).args);
const printed = () => bridge.callsOf("export_pdf_native").map((c) => (c.args as { args: { path: string; html: string } }).args);

async function exportedHtml(markdown: string, path = "notes/pump.md"): Promise<string> {
  expect(await exportNote("html", { path, markdown })).toBe("exported");
  return written()[0].contents;
}

const parsed = (html: string) => new DOMParser().parseFromString(html, "text/html");

describe("the note's pictures", () => {
  it("a picture the workspace holds becomes a data address; an unreadable one, one climbing out and a web one stay", async () => {
    const html = await exportedHtml(
      [
        "![pump](img/pump.png)",
        "![kit](./img/seal%20kit.png)",
        "![gone](img/missing.png)",
        "![out](../x.png)",
        "![web](https://example.org/a.png)",
      ].join("\n\n"),
    );
    const sources = [...parsed(html).querySelectorAll("img")].map((i) => [i.alt, i.getAttribute("src")]);
    expect(sources).toEqual([
      ["pump", PNG_DATA],
      ["kit", PNG_DATA],
      ["gone", "img/missing.png"],
      ["out", "../x.png"],
      ["web", "https://example.org/a.png"],
    ]);
    // Read through the client, relative to the note's folder; the climbing path is never sent.
    expect(bridge.callsOf("ws_read_binary").map((c) => (c.args as { args: { path: string } }).args.path).sort()).toEqual([
      `${ME}/notes/img/missing.png`,
      `${ME}/notes/img/pump.png`,
      `${ME}/notes/img/seal kit.png`,
    ]);
  });

  it("a note at the top of the space names its pictures from the top", async () => {
    images.set(`${ME}/img/pump.png`, PNG);
    const html = await exportedHtml("![pump](img/pump.png)", "pump.md");
    expect(parsed(html).querySelector("img")?.getAttribute("src")).toBe(PNG_DATA);
  });
});

describe("the exported document", () => {
  it("keeps the HTML rendering of a formula and drops its MathML copy and the table's copy button", async () => {
    const html = await exportedHtml("Area $a^2$ and\n\n$$\\frac{x}{2}$$\n\n| h | i |\n|---|---|\n| 1 | 2 |");
    const doc = parsed(html);
    expect(doc.querySelectorAll(".katex").length).toBe(2);
    expect(doc.querySelectorAll(".katex-html").length).toBe(2);
    expect(doc.querySelectorAll(".katex-display .katex-html").length).toBe(1);
    expect(doc.querySelectorAll("math, .katex-mathml, annotation, button").length).toBe(0);
    expect(doc.querySelector("td")?.textContent).toBe("1");
  });

  it("is one file: doctype, charset, the note's name as title, one style element, the note as the body", async () => {
    const html = await exportedHtml("# Priming <pump>\n\nFill it.", "notes/pump & seal.v2.md");
    expect(html.startsWith("<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>pump &amp; seal.v2</title><style>")).toBe(true);
    const doc = parsed(html);
    expect(doc.querySelectorAll("style").length).toBe(1);
    expect(doc.querySelectorAll("script, link").length).toBe(0);
    expect(doc.body.querySelector("h1")?.textContent).toBe("Priming <pump>");
    expect(doc.body.querySelector("p")?.textContent).toBe("Fill it.");
  });

  it("carries KaTeX's style sheet with its fonts as data, read from the application's own assets", async () => {
    const style = parsed(await exportedHtml("$x$")).querySelector("style")!.textContent!;
    const faces = style.match(/@font-face\s*\{[^}]*\}/g) ?? [];
    expect(faces.length).toBe(Object.keys(CARRIED_FONTS).length);
    for (const [file, address] of Object.entries(CARRIED_FONTS)) {
      const data = `data:font/woff2;base64,${btoa(String.fromCharCode(...fontBytes(address)))}`;
      expect(faces.filter((f) => f.includes(`src:url(${data}) format("woff2")`)).length, file).toBe(1);
    }
    expect(style).not.toMatch(/url\((?!data:)/);
    expect(style).toContain(".katex-html");
    // The print style follows in the same element.
    expect(style).toContain("max-width: 820px");
    expect(style).toContain("@media print");
    expect(vi.mocked(fetch).mock.calls.map((c) => c[0]).sort()).toEqual(Object.values(CARRIED_FONTS).sort());
  });

  it("a font that cannot be read fails the export and writes nothing", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 404 })));
    expect(await exportNote("html", { path: "notes/pump.md", markdown: "$x$" })).toBe("failed");
    expect(toastTexts("error")).toEqual([T.failed(T.fontsMissing(404))]);
    expect(written()).toEqual([]);
  });

  it("leaves the note's front matter out", async () => {
    const html = await exportedHtml("---\r\ntitle: Pump\r\ntags: [vacuum]\r\n---\r\n# Pump\r\n\r\nText.\r\n");
    expect(parsed(html).body.textContent?.trim()).toBe("PumpText.");
    expect(await exportNote("txt", { path: "notes/pump.md", markdown: "---\ntitle: Pump\n---\nText.\n" })).toBe("exported");
    expect(written()[1].contents).toBe("Text.\n");
  });

  it("a citation of a node stays as written, and rendering the note looks nothing up", async () => {
    insertNode(db, { id: "n-door", title: "Chamber door interlock", content: "Interlock." });
    const before = bridge.callsOf("db_execute").length;
    const html = await exportedHtml("Check the door [Source: Chamber door interlock] first.");
    expect(parsed(html).body.textContent).toContain("Check the door [Source: Chamber door interlock] first.");
    expect(bridge.callsOf("db_execute").length).toBe(before);
  });
});

describe("the text export", () => {
  it("is the note's text content, block by block, with each formula as its TeX", async () => {
    const markdown = [
      "# Pump check",
      "",
      "Open the **valve** and read $p_1$ in [the log](notes/log.md).",
      "Then wait.",
      "",
      "$$x^2$$",
      "",
      "- one",
      "- two",
      "",
      "1. first",
      "2. second",
      "",
      "- [x] done",
      "- [ ] open",
      "",
      "| Part | Count |",
      "|------|-------|",
      "| seal | 2 |",
      "",
      "```",
      "code  line",
      "```",
    ].join("\n");
    expect(await exportNote("txt", { path: "notes/pump.md", markdown })).toBe("exported");
    expect(written()[0].contents).toBe(
      [
        "Pump check",
        "",
        "Open the valve and read $p_1$ in the log.",
        "Then wait.",
        "",
        "$$x^2$$",
        "",
        "- one",
        "- two",
        "",
        "1. first",
        "2. second",
        "",
        "- [x] done",
        "- [ ] open",
        "",
        "Part\tCount",
        "seal\t2",
        "",
        "code  line",
        "",
      ].join("\n"),
    );
    expect(fetch).not.toHaveBeenCalled();
  });
});

describe("asking where and writing", () => {
  it.each<[NoteExportKind, string, string, string, string]>([
    ["pdf", "pump.pdf", "PDF", "pdf", "export_pdf_native"],
    ["html", "pump.html", "HTML", "html", "export_write_file"],
    ["txt", "pump.txt", "TXT", "txt", "export_write_file"],
  ])("%s: suggests %s with the filter %s, then the native command writes it", async (kind, suggested, filter, extension, command) => {
    saveAnswer = `/home/me/out/${suggested}`;
    expect(await exportNote(kind, { path: "notes/pump.md", markdown: "Text $x$" })).toBe("exported");
    expect(bridge.callsOf("plugin:dialog|save").map((c) => c.args)).toEqual([
      { options: { defaultPath: suggested, filters: [{ name: filter, extensions: [extension] }] } },
    ]);
    const sent = bridge.calls.filter((c) => c.cmd.startsWith("export_") || c.cmd.startsWith("plugin:fs"));
    expect(sent.map((c) => c.cmd)).toEqual([command]);
    expect((sent[0].args as { args: { path: string } }).args.path).toBe(saveAnswer);
    expect(toastTexts()).toEqual([`Exported ${filter}`]);
  });

  it("the PDF is made from the same self-contained document as the HTML file", async () => {
    await exportNote("pdf", { path: "notes/pump.md", markdown: "![pump](img/pump.png) $x$" });
    await exportNote("html", { path: "notes/pump.md", markdown: "![pump](img/pump.png) $x$" });
    expect(printed()[0].html).toBe(written()[0].contents);
    expect(printed()[0].html).toContain(PNG_DATA);
  });

  it("a note without a name of its own is a document", async () => {
    await exportNote("pdf", { path: "notes/.md", markdown: "x" });
    expect((bridge.callsOf("plugin:dialog|save")[0].args as { options: { defaultPath: string } }).options.defaultPath).toBe(
      "document.pdf",
    );
    expect(printed()[0].html).toContain("<title>document</title>");
  });

  it.each<[NoteExportKind, string]>([
    ["pdf", "export_pdf_native"],
    ["html", "export_write_file"],
    ["txt", "export_write_file"],
  ])("%s: a failing command shows Export failed with its sentence", async (kind, command) => {
    bridge.on(command, () => {
      throw "IO error: Permission denied (os error 13)";
    });
    expect(await exportNote(kind, { path: "notes/pump.md", markdown: "x" })).toBe("failed");
    expect(toastTexts()).toEqual(["Export failed: IO error: Permission denied (os error 13)"]);
  });

  it("cancelling the dialog makes and writes nothing", async () => {
    saveAnswer = null;
    expect(await exportNote("pdf", { path: "notes/pump.md", markdown: "![pump](img/pump.png)" })).toBe("cancelled");
    expect(bridge.calls.filter((c) => c.cmd !== "plugin:dialog|save" && c.cmd !== "db_execute")).toEqual([]);
    expect(toastTexts()).toEqual([]);
  });
});

describe("the menu", () => {
  it("offers PDF, HTML and Plain text under its tooltip, and a choice exports", async () => {
    render(<NoteExportMenu path="notes/pump.md" markdown="Text" />);
    const button = screen.getByRole("button", { name: "Export" });
    expect(button.getAttribute("title")).toBe(T.noteMenuTip);
    await userEvent.click(button);
    expect(screen.getAllByRole("menuitem").map((m) => m.textContent)).toEqual(["PDF", "HTML", "Plain text"]);
    await userEvent.click(screen.getByRole("menuitem", { name: "Plain text" }));
    await act(async () => {});
    expect(screen.queryByRole("menu")).toBeNull();
    expect(written()).toEqual([{ path: "/home/me/out/file", contents: "Text\n" }]);
    expect(toastTexts()).toEqual(["Exported TXT"]);
  });

  it("Escape closes the menu without exporting", async () => {
    render(<NoteExportMenu path="notes/pump.md" markdown="Text" />);
    await userEvent.click(screen.getByRole("button", { name: "Export" }));
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(bridge.callsOf("plugin:dialog|save")).toEqual([]);
  });
});
