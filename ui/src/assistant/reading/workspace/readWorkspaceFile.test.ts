import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { ME } from "../../../test/fixtures";
import { readingBench, type FakeFile, type ReadingBench } from "../testing/readingBench";
import { lastReadView } from "./readViews";

let bench: ReadingBench;

afterEach(() => {
  uninstallFakeBridge();
  vi.useRealTimers();
});

/** A page whose h2 stands on line 40 of the file. */
const PAGE = [
  "<!doctype html>",
  "<html><head><title>Stage drift</title>",
  "<style>p { color: red }</style><script>var x = 1;</script></head>",
  "<body>",
  ...Array.from({ length: 35 }, (_, i) => `<p>Paragraph   ${i + 1}</p>`),
  '<h2><span class="n">3</span>Results</h2>',
  "<ul><li>first</li><li>second</li></ul>",
  "<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr></table>",
  '<img src="x.png" alt="drift plot"><pre>  x = 1\n  y = 2</pre>',
  "</body></html>",
].join("\n");

const MARKDOWN = ["# Calibration", "", "```bash", "# not a heading", "```", "## Steps", "~~~", "## also not", "~~~", "### Check"].join("\n");

const pdf = (name: string): FakeFile => ({
  unit_kind: "page",
  units: [
    { label: "Page 1", text: `  ${name} page one  ` },
    { label: "Page 2", text: "", low_text: true },
  ],
});

const FILES: Record<string, FakeFile> = {
  "notes/page.html": PAGE,
  "notes/calibration.md": MARKDOWN,
  "notes/long.txt": ["short", "x".repeat(5000), "after"].join("\n"),
  "notes/big.txt": Array.from({ length: 900 }, (_, i) => `${i + 1} `.padEnd(99, "y")).join("\n"),
  "notes/legacy.txt": "a".repeat(20_000),
  "photo.png": { bytes: new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0xff]) },
  ...Object.fromEntries(["1", "2", "3", "4", "5", "6", "7"].map((n) => [`manuals/m${n}.pdf`, pdf(`m${n}`)])),
};

beforeEach(() => {
  bench = readingBench(FILES);
});

const read = async (args: Record<string, unknown>) => {
  const answer = await bench.call("read_workspace_file", args);
  if (!answer.success) throw new Error(answer.error);
  return answer.data as Record<string, unknown>;
};

describe("read_workspace_file", () => {
  it.each([
    [
      "an HTML page without mode reads as its text, unnumbered",
      { path: "notes/page.html" },
      (d: Record<string, unknown>) => {
        expect(d.mode).toBe("text");
        const content = String(d.content);
        expect(content.split("\n").slice(0, 3)).toEqual(["Title: Stage drift", "Paragraph 1", "Paragraph 2"]);
        expect(content).toContain("## 3 Results\n- first\n- second\n| a | b |\n| 1 | 2 |\n[image: drift plot]\n  x = 1\n  y = 2");
        expect(content).not.toMatch(/color: red|var x|^\d+\t/m);
        expect(d.note).toBe(
          "Readable text of the HTML (styles and scripts left out), without line numbers: its lines are not the file's. To edit, find the place with mode outline or raw, or edit by anchor text. lines 1-44 of 44 (end of file)",
        );
      },
    ],
    [
      "with mode raw the same page reads as numbered lines of the file",
      { path: "notes/page.html", mode: "raw", start_line: 40, line_count: 2 },
      (d: Record<string, unknown>) => {
        expect(d.content).toBe('40\t<h2><span class="n">3</span>Results</h2>\n41\t<ul><li>first</li><li>second</li></ul>');
        expect(d.note).toBe("lines 40-41 of 45; call again with start_line=42 for more");
        expect(d.status_line).toBe("page.html: lines 40 to 41 of 45");
      },
    ],
    [
      "the outline of an HTML page has the file's line numbers",
      { path: "notes/page.html", mode: "outline" },
      (d: Record<string, unknown>) => {
        expect(d.outline).toBe("40:## 3 Results");
        expect(d).toMatchObject({ total_lines: 45, status_line: "page.html: outline, 1 headings" });
        expect(d.note).toBe("Line numbers are the file's own: read a part with mode raw and start_line, or edit by anchor.");
      },
    ],
    [
      "a Markdown outline leaves out lines inside fenced code",
      { path: "notes/calibration.md", mode: "outline" },
      (d: Record<string, unknown>) => expect(d.outline).toBe("1:# Calibration\n6:## Steps\n10:### Check"),
    ],
    [
      "a line of 5,000 characters is cut at 2,000 with the count of the rest",
      { path: "notes/long.txt" },
      (d: Record<string, unknown>) => {
        const second = String(d.content).split("\n")[1];
        expect(second).toBe(`2\t${"x".repeat(2000)} [... 3000 more characters on this line; search_workspace finds text inside it]`);
        expect(d.note).toBe("one overlong line was cut. lines 1-3 of 3 (end of file)");
      },
    ],
    [
      "the 30,000-character cap falls at a line end",
      { path: "notes/big.txt", line_count: 1000 },
      (d: Record<string, unknown>) => {
        const content = String(d.content);
        expect(content.length).toBeLessThanOrEqual(30_000);
        // A numbered line of 99 characters with its line end takes 104 characters from line 100 on.
        expect(content.endsWith(`\n289\t${"289 ".padEnd(99, "y")}`)).toBe(true);
        expect(content.length + 104).toBeGreaterThan(30_000);
        expect(d.end_line).toBe(289);
        expect(d.note).toBe("lines 1-289 of 900; call again with start_line=290 for more");
      },
    ],
    [
      "the legacy offset reads 16,000 characters from the offset",
      { path: "notes/legacy.txt", offset: 1000 },
      (d: Record<string, unknown>) => {
        expect(String(d.content)).toHaveLength(16_000);
        expect(d).toMatchObject({ offset: 1000, next_offset: 17_000, total_chars: 20_000 });
        expect(d.note).toBe("showing chars 1000-17000 of 20000; prefer start_line for the rest");
      },
    ],
    [
      "an offset past the middle reads to the end",
      { path: "notes/legacy.txt", offset: 19_000 },
      (d: Record<string, unknown>) => {
        expect(String(d.content)).toHaveLength(1000);
        expect(d).not.toHaveProperty("next_offset");
        expect(d.note).toBe("end of file");
      },
    ],
    [
      "a PDF reads through its units, with the units note and the pages that have almost no text",
      { path: "manuals/m1.pdf" },
      (d: Record<string, unknown>) => {
        expect(d.content).toBe("1\t[Page 1]\n2\tm1 page one\n3\t\n4\t[Page 2]");
        expect(d.note).toBe(
          "2 pages extracted as text with [Page n] markers; 1 page has almost no text (drawings or scans), ask the user for those if they matter. lines 1-4 of 4 (end of file)",
        );
      },
    ],
  ])("%s", async (_name, args, check) => {
    check(await read(args));
  });

  it("remembers the view it read each file in, per space and path", async () => {
    await read({ path: "notes/page.html" });
    expect(lastReadView(ME, "notes/page.html")).toBe("text");
    await read({ path: "notes/page.html", mode: "outline" });
    expect(lastReadView(ME, "notes/page.html")).toBe("outline");
    await read({ path: "notes/calibration.md" });
    expect(lastReadView(ME, "notes/calibration.md")).toBe("raw");
    expect(lastReadView("another-space", "notes/page.html")).toBeNull();
  });

  it("names a binary file as not text", async () => {
    expect(await bench.call("read_workspace_file", { path: "photo.png" })).toMatchObject({
      success: false,
      error:
        '"photo.png" is not a text file. read_workspace_file reads text, Markdown, HTML, code, PDF, Word, PowerPoint and Excel files; other binary files cannot be read.',
    });
  });

  it("keeps six document texts: a seventh drops the oldest, and after 300 s a text is read again", async () => {
    vi.useFakeTimers();
    const units = () => bench.bridge.callsOf("doc_read_units").map((c) => (c.args as { args: { path: string } }).args.path);
    for (const n of ["1", "2", "3", "4", "5", "6", "7"]) await read({ path: `manuals/m${n}.pdf` });
    await read({ path: "manuals/m7.pdf", start_line: 2 });
    expect(units()).toHaveLength(7);
    await read({ path: "manuals/m1.pdf" });
    expect(units()).toHaveLength(8);
    expect(units().at(-1)).toBe(`/data/workspace/${ME}/manuals/m1.pdf`);
    await read({ path: "manuals/m1.pdf" });
    expect(units()).toHaveLength(8);
    vi.advanceTimersByTime(300_000);
    await read({ path: "manuals/m1.pdf" });
    expect(units()).toHaveLength(9);
  });

  it("refuses a path out of the space before anything is sent", async () => {
    const answer = await bench.call("read_workspace_file", { path: "../x.pdf" });
    expect(answer).toMatchObject({ success: false, error: "The path ../x.pdf leads out of the space's workspace folder." });
    expect(bench.bridge.calls).toEqual([]);
  });
});
