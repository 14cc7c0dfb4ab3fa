// The rich editor's Markdown: what its writer escapes and keeps, the formulas
// it reads, the link addresses it refuses, the pictures it shows and inserts,
// and the slash menu's list.
import { Editor } from "@tiptap/core";
import { act, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { attachmentFileName } from "../attachmentFileName";
import { markdownOf, richRoundTrip } from "../loss/roundTrip";
import { closeNoteBench, openNote, openNoteBench, richEditor, settle, type NoteBench } from "../testing/noteBench";
import { imageSource } from "./imageAddress";
import { linkAddressAllowed } from "./linkAddress";
import { richEditorExtensions } from "./richEditorExtensions";
import { SLASH_ITEMS, slashItemsFor, slashMenuPlace, stepChoice } from "./slashItems";

vi.mock("sonner", () => import("../../../spaces/testing/recordedToasts"));

const headless = (content: string) => new Editor({ extensions: richEditorExtensions(true), content });
const paragraphOf = (text: string) => ({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text }] }] });
const written = (text: string) => {
  const editor = headless("");
  editor.commands.setContent(paragraphOf(text));
  return markdownOf(editor);
};
const formulasIn = (markdown: string) => {
  const editor = headless(markdown);
  const found: unknown[] = [];
  editor.state.doc.descendants((node) => void (node.type.name === "mathInline" && found.push(node.attrs)));
  return found;
};

describe("the text writer", () => {
  it.each([
    ["angle brackets as entities", "a < b > c", "a &lt; b &gt; c\n"],
    ["wiki links, citations and footnote references as written", "[[Gate valve]] [Source: manual p. 4] [^1]", "[[Gate valve]] [Source: manual p. 4] [^1]\n"],
    ["other brackets and marks escaped", "[x] *y* _z_ `q`", "\\[x\\] \\*y\\* \\_z\\_ \\`q\\`\n"],
    ["a dollar sign that would open a formula", "costs $x$ each", "costs \\$x$ each\n"],
    ["amounts left as they are", "$5 and $6", "$5 and $6\n"],
    ["a text entity left as text", "&amp; and &lt;", "&amp;amp; and &amp;lt;\n"],
  ])("writes %s", (_, text, markdown) => {
    expect(written(text)).toBe(markdown);
    expect(richRoundTrip(markdown)).toBe(markdown);
  });

  it("escapes a pipe inside a table cell", () => {
    const editor = headless("| a | b |\n| --- | --- |\n| 1 | 2 |\n");
    editor.commands.setTextSelection(editor.state.doc.content.size - 4);
    editor.commands.insertContent("x|y");
    expect(markdownOf(editor)).toContain("x\\|y");
  });
});

describe("formulas", () => {
  it.each([
    ["two amounts on one line", "It costs $5 and $6 a piece.\n", []],
    ["an inline formula", "Area $\\pi r^2$ here.\n", [{ latex: "\\pi r^2", display: false, block: false }]],
    ["a display formula", "Then $$E = mc^2$$ holds.\n", [{ latex: "E = mc^2", display: true, block: false }]],
    ["a block formula", "$$\n\\frac{a}{b}\n$$\n", [{ latex: "\\frac{a}{b}", display: true, block: true }]],
  ])("reads %s", (_, markdown, formulas) => {
    expect(formulasIn(markdown)).toEqual(formulas);
    expect(richRoundTrip(markdown)).toBe(markdown);
  });

  it("writes a new formula in its inline form", () => {
    const editor = headless("Area here.\n");
    editor.chain().setTextSelection(5).insertMath().run();
    const node = editor.state.doc.nodeAt(5)!;
    editor.chain().setNodeSelection(5).updateAttributes("mathInline", { latex: "x^2" }).run();
    expect(node.type.name).toBe("mathInline");
    expect(markdownOf(editor)).toBe("Area$x^2$ here.\n");
  });
});

describe("a formula in the editor", () => {
  afterEach(closeNoteBench);

  it("is drawn by the TeX renderer, opens its field when pressed and keeps the new source on Enter", async () => {
    openNoteBench({ "n.md": "Area $\\pi r^2$ here.\n" });
    await openNote("n.md");
    const formula = document.querySelector(".note-math") as HTMLElement;
    expect(formula.querySelector(".katex")).not.toBeNull();
    act(() => void formula.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true })));
    const field = screen.getByRole("textbox", { name: "LaTeX, e.g. \\frac{a}{b}" }) as HTMLInputElement;
    expect(field.value).toBe("\\pi r^2");
    act(() => {
      field.value = " \\pi d^2/4 ";
      field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    expect(markdownOf(richEditor())).toBe("Area $\\pi d^2/4$ here.\n");
    expect(document.querySelector(".note-math .katex")).not.toBeNull();
  });
});

describe("links", () => {
  it.each([
    ["javascript:alert(1)", false],
    [" JavaScript:alert(1)", false],
    ["java\tscript:alert(1)", false],
    ["java\u0000script:alert(1)", false],
    ["vbscript:msgbox", false],
    ["data:text/html,<b>x</b>", false],
    ["https://example.com/a", true],
    ["mailto:team@example.com", true],
    ["../notes/pump.md", true],
    ["#top", true],
  ])("%s is allowed: %s", (address, allowed) => {
    expect(linkAddressAllowed(address)).toBe(allowed);
  });

  it("refuses a script address in the editor and keeps a web one", () => {
    const editor = headless("Open the manual.\n");
    editor.commands.setTextSelection({ from: 10, to: 16 });
    expect(editor.commands.setLink({ href: "javascript:alert(1)" })).toBe(false);
    expect(markdownOf(editor)).toBe("Open the manual.\n");
    expect(editor.commands.setLink({ href: "https://example.com/m" })).toBe(true);
    expect(markdownOf(editor)).toBe("Open the [manual](https://example.com/m).\n");
  });
});

describe("the slash menu", () => {
  it("lists its nine commands, filters by title and shows at most ten", () => {
    expect(slashItemsFor("").map((i) => i.title)).toEqual([
      "Text", "Heading 1", "Heading 2", "Heading 3", "Bullet List", "Numbered List", "Quote", "Code Block", "Divider",
    ]);
    expect(slashItemsFor("HEAD").map((i) => i.hint)).toEqual(["H1", "H2", "H3"]);
    expect(slashItemsFor("nothing like it")).toEqual([]);
    expect(slashItemsFor("", [...SLASH_ITEMS, ...SLASH_ITEMS])).toHaveLength(10);
  });

  it("moves round the list's ends", () => {
    expect([stepChoice(8, 1, 9), stepChoice(0, -1, 9), stepChoice(3, 1, 9)]).toEqual([0, 8, 4]);
  });

  it("sits at the caret below its line, above it near the bottom, and always inside the editor", () => {
    const editor = { left: 300, top: 100, right: 900, bottom: 700 };
    const menu = { width: 200, height: 300 };
    const cases: [string, { left: number; top: number; bottom: number }, { left: number; top: number }][] = [
      ["room below", { left: 340, top: 200, bottom: 220 }, { left: 340, top: 226 }],
      ["near the bottom: above the line", { left: 340, top: 600, bottom: 620 }, { left: 340, top: 294 }],
      ["near the right edge: held inside", { left: 850, top: 200, bottom: 220 }, { left: 700, top: 226 }],
      ["room on neither side: inside, on the side with more room", { left: 340, top: 380, bottom: 400 }, { left: 340, top: 400 }],
    ];
    for (const [, caret, place] of cases) expect(slashMenuPlace(caret, menu, editor)).toEqual(place);
  });
});

describe("the slash menu in the editor", () => {
  afterEach(closeNoteBench);

  it("opens on a typed slash, filters as the person types, moves round its ends and applies with Enter", async () => {
    openNoteBench({ "n.md": "Intro\n" });
    await openNote("n.md");
    const editor = richEditor();
    act(() => void editor.chain().focus("end").splitBlock().run());
    act(() => void editor.commands.insertContent("/"));
    await settle();
    expect(screen.getAllByRole("option")).toHaveLength(9);
    act(() => void editor.commands.insertContent("head"));
    await settle();
    const options = () => screen.getAllByRole("option").map((o) => `${o.getAttribute("aria-selected") === "true" ? "> " : ""}${o.textContent}`);
    expect(options()).toEqual(["> Heading 1H1", "Heading 2H2", "Heading 3H3"]);
    const key = (k: string) => act(() => void editor.view.dom.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true })));
    key("ArrowUp");
    expect(options()).toEqual(["Heading 1H1", "Heading 2H2", "> Heading 3H3"]);
    key("ArrowDown");
    key("ArrowDown");
    expect(options()[1]).toBe("> Heading 2H2");
    key("Enter");
    await settle();
    expect(screen.queryAllByRole("option")).toEqual([]);
    act(() => void editor.commands.insertContent("Seals"));
    expect(markdownOf(editor)).toBe("Intro\n\n## Seals\n");
  });
});

describe("attachmentFileName", () => {
  const at = new Date("2026-05-04T10:00:00Z").getTime();
  const suffix = at.toString(36).slice(-5);
  it.each([
    ["Pump Photo.PNG", `Pump-Photo-${suffix}.png`],
    ["ｆｕｌｌ　ｗｉｄｔｈ.jpg", `full-width-${suffix}.jpg`],
    [`${"a".repeat(70)}.gif`, `${"a".repeat(60)}-${suffix}.gif`],
    ["***.png", `image-${suffix}.png`],
    [".hidden", `hidden-${suffix}`],
    ["shot.J-P_G!", `shot-${suffix}.jpg`],
    ["--weird..name--.webp", `weird..name-${suffix}.webp`],
  ])("names %s", (picked, name) => {
    vi.useFakeTimers({ now: at });
    try {
      expect(attachmentFileName(picked)).toBe(name);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("picture addresses", () => {
  it.each([
    ["pics/a.png", "notes/pump.md", { kind: "workspace", path: "notes/pics/a.png" }],
    ["./pics/my%20a.png", "notes/pump.md", { kind: "workspace", path: "notes/pics/my a.png" }],
    ["../shared/b.png", "notes/pump.md", { kind: "workspace", path: "shared/b.png" }],
    ["../../outside.png", "notes/pump.md", { kind: "unreadable" }],
    ["file:///etc/passwd", "notes/pump.md", { kind: "unreadable" }],
    ["https://example.com/c.png", "notes/pump.md", { kind: "direct", src: "https://example.com/c.png" }],
    ["data:image/png;base64,AQID", "pump.md", { kind: "direct", src: "data:image/png;base64,AQID" }],
    ["blob:abc", "pump.md", { kind: "direct", src: "blob:abc" }],
  ])("%s in %s", (address, note, source) => {
    expect(imageSource(address, note)).toEqual(source);
  });
});

describe("pictures in the editor", () => {
  let bench: NoteBench;
  afterEach(closeNoteBench);

  it("shows a relative picture from the workspace's bytes, and the address while it cannot be read", async () => {
    bench = openNoteBench({
      "notes/pump.md": "# Pump\n\n![the pump](pics/pump.png)\n\n![gone](pics/missing.png)\n",
      "notes/pics/pump.png": new Uint8Array([1, 2, 3]),
    });
    await openNote("notes/pump.md");
    await settle();
    expect((screen.getByAltText("the pump") as HTMLImageElement).src).toBe("data:image/png;base64,AQID");
    expect(screen.getByText("[image: pics/missing.png]")).toBeTruthy();
    const read = bench.bridge.calls.filter((c) => c.cmd === "ws_read_binary").map((c) => (c.args as { args: { path: string } }).args.path);
    expect([...new Set(read.map((p) => p.slice(p.indexOf("/") + 1)))].sort()).toEqual(["notes/pics/missing.png", "notes/pics/pump.png"]);
  });

  it("puts an inserted picture into the note's attachments folder and shows it at the caret", async () => {
    bench = openNoteBench({ "notes/pump.md": "# Pump\n" });
    vi.setSystemTime(new Date("2026-05-04T10:00:00Z"));
    await openNote("notes/pump.md");
    const picker = screen.getByLabelText("Insert image", { selector: "input" });
    await act(() => bench.user.upload(picker, new File([new Uint8Array([9, 8, 7])], "Seal photo.png", { type: "image/png" })));
    await settle();
    const saved = [...bench.ws.files.keys()].filter((p) => p.startsWith("notes/.attachments/"));
    expect(saved).toEqual([expect.stringMatching(/^notes\/\.attachments\/Seal-photo-[0-9a-z]{5}\.png$/)]);
    const name = saved[0].slice("notes/.attachments/".length);
    expect([...(bench.ws.files.get(saved[0]) as Uint8Array)]).toEqual([9, 8, 7]);
    expect(markdownOf(richEditor())).toContain(`![Seal photo.png](.attachments/${name})\n`);
    await settle(700);
    expect(bench.ws.text("notes/pump.md")).toContain(`![Seal photo.png](.attachments/${name})\n`);
    expect(bench.ws.text("notes/pump.md")).toContain("# Pump\n");
  });

  it("says when the attachments folder cannot be made", async () => {
    bench = openNoteBench({ "pump.md": "# Pump\n" });
    await openNote("pump.md");
    bench.ws.failing.set("ws_mkdir", "Read-only file system");
    const picker = screen.getByLabelText("Insert image", { selector: "input" });
    await act(() => bench.user.upload(picker, new File([new Uint8Array([1])], "a.png", { type: "image/png" })));
    await settle();
    expect(bench.toasts).toEqual(["error: Could not create the attachments folder: Read-only file system"]);
  });
});
