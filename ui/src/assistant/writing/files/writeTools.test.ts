// Writing files as the model does: checks before the card, drafts of long
// files written after one approval of the whole, and appends.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { ME, signIn } from "../../../test/fixtures";
import { dropDraftOfCancelledCard, dropDraftsTouchedSince, openDraft } from "../drafts/draftStore";
import { textHash } from "../drafts/textHash";
import { BINARY, SESSION, numberedText, writingBench, type WritingBench } from "../testing/writingBench";
import { isTemplatePage, zeltDocumentPage } from "../template/zeltDocument";

let bench: WritingBench;

beforeEach(() => {
  signIn();
  bench = writingBench({ "notes/big.md": "x".repeat(25 * 1024), "notes/small.md": "one\ntwo\n" });
});
afterEach(() => {
  vi.useRealTimers();
  uninstallFakeBridge();
});

const kb = (n: number) => "y".repeat(Math.round(n * 1024));

describe("the write checks", () => {
  it.each([
    ["a blank path", { path: "  ", content: "a" }, "Missing required parameter: path"],
    ["a path out of the space", { path: "../other-space/a.md", content: "a" }, "The path ../other-space/a.md leads out of the space's workspace folder."],
    ["an unknown template", { path: "p.html", content: "a", template: "fancy" }, 'Parameter template must be one of: zelt-document (got "fancy")'],
    [
      "a doctype with the template",
      { path: "p.html", content: "<!DOCTYPE html><p>x</p>", template: "zelt-document" },
      "With template zelt-document, send only the page content: no doctype, html, head or body tags. The template supplies those, the stylesheet and MathJax.",
    ],
    ["a body tag with the template", { path: "p.html", content: "<section>\n<body class=x>", template: "zelt-document" }, "With template zelt-document"],
    [
      "30 KB in one call",
      { path: "notes/long.md", content: kb(30) },
      "This is 30 KB of content; one call carries at most 24 KB (about 300 lines) so that it finishes sending. Send it in about 2 parts: call write_workspace_file again with only the FIRST part",
    ],
    [
      "an existing 25 KB file without a reason",
      { path: "notes/big.md", content: "short" },
      '"notes/big.md" already exists and is 25 KB. Overwriting it whole is refused: change it with edit_workspace_file (find the region with search_workspace or read_workspace_file, then replace just that). If the entire file really must be replaced, call again with full_rewrite_reason.',
    ],
  ])("refuse %s before any card, writing nothing", async (_, args, text) => {
    const answer = await bench.call("write_workspace_file", args);
    expect(answer.success).toBe(false);
    expect(answer.error).toContain(text);
    expect(answer.confirmation).toBeUndefined();
    expect(bench.writes).toEqual([]);
  });

  it("refuse a file that is not text before any card, for a write, an append and an edit", async () => {
    bench.files.set("data/scan.bin", `${BINARY}...`);
    const text = '"data/scan.bin" is not a text file; the writing tools change only text files.';
    for (const [name, args] of [
      ["write_workspace_file", { path: "data/scan.bin", content: "a" }],
      ["append_workspace_file", { path: "data/scan.bin", content: "a" }],
      ["edit_workspace_file", { path: "data/scan.bin", old_string: "a", new_string: "b" }],
    ] as const) {
      expect(await bench.call(name, args), name).toMatchObject({ success: false, error: text });
    }
  });

  it("let header, a doctype past 600 characters and a template-free page through", async () => {
    for (const args of [
      { path: "p.html", content: "<header class=\"head\"><h1>T</h1></header>", template: "zelt-document" },
      { path: "p.html", content: `${"a".repeat(600)}<body>`, template: "zelt-document" },
      { path: "q.html", content: "<!doctype html><p>own page</p>" },
    ]) {
      expect((await bench.call("write_workspace_file", args)).confirmation, JSON.stringify(args)).toBeDefined();
    }
  });

  it("pass an existing 25 KB file with a reason, and run again when the card is approved", async () => {
    const card = await bench.call("write_workspace_file", { path: "notes/big.md", content: "short\n", full_rewrite_reason: "The user asked for a fresh start" });
    expect(card.confirmation?.preview).toMatchObject({ kind: "diff", title: "Overwrite big.md", added: 1, removed: 1, allowLabel: null });
    expect(card.confirmation?.preview?.details).toEqual(["1 lines now, 1 after (0.0 KB)", "Reason: The user asked for a fresh start"]);
    // Meanwhile the file lost its size: the handler's own check passes, and the write carries "agent".
    expect((await bench.approve(card)).success).toBe(true);
    expect(bench.writes).toEqual([{ path: "notes/big.md", content: "short\n", reason: "agent" }]);
  });

  it("show a new file's first 60 lines, with the template line for a page", async () => {
    const card = await bench.call("write_workspace_file", { path: "notes/report.html", content: numberedText(70), template: "zelt-document" });
    expect(card.confirmation?.preview).toMatchObject({
      kind: "text",
      title: "Create report.html",
      truncated: true,
      details: ["70 lines, 0.5 KB at notes/report.html", "Zelt document template applied: house stylesheet, light and dark, equations"],
      allowLabel: "Confirm and allow further changes to this file in this chat",
    });
    expect(card.confirmation?.preview?.body.split("\n")).toHaveLength(60);
    const done = await bench.approve(card);
    expect(done.data).toMatchObject({ path: "notes/report.html", artifacts: [{ kind: "workspace_file", path: "notes/report.html", label: "report.html" }] });
    const page = bench.files.get("notes/report.html")!;
    expect(page).toContain("<title>report</title>");
    expect(isTemplatePage(page)).toBe(true);
  });
});

describe("a drafted file", () => {
  const parts = [numberedText(200, "first"), numberedText(200, "second"), numberedText(200, "third")];

  async function draftTwoParts(path = "notes/long.html") {
    const first = await bench.call("write_workspace_file", { path, content: parts[0], template: "zelt-document", title: "Chamber <venting>", more: true });
    const id = (first.data as { draft: string }).draft;
    const second = await bench.call("append_workspace_file", { path, content: parts[1], draft: id });
    return { first, second, id };
  }

  it("is three parts: two drafted without a card, one card of the whole file, written once on approval", async () => {
    const { first, second, id } = await draftTwoParts();
    expect(id).toMatch(/^d[0-9a-f]{8}$/);
    expect(first.confirmation).toBeUndefined();
    expect(first.data).toMatchObject({ path: "notes/long.html", drafted: true, draft: id, part: 1, draft_size: parts[0].length });
    expect((first.data as { note: string }).note).toBe(
      `Drafted as ${id}; nothing is written yet. Send each following part in its own response with append_workspace_file (this path, draft: "${id}"), saying nothing between parts, and mark the final part last: true. One approval of the whole file follows.`,
    );
    expect(second.confirmation).toBeUndefined();
    expect(second.data).toMatchObject({ drafted: true, draft: id, part: 2, status_line: "long.html: drafting, part 2 (3.9 KB)" });
    expect(bench.writes).toEqual([]);

    const card = await bench.call("append_workspace_file", { path: "notes/long.html", content: parts[2], draft: id, last: true });
    const preview = card.confirmation!.preview!;
    expect(preview).toMatchObject({ kind: "text", title: "Create long.html", allowLabel: "Confirm and allow further changes to this file in this chat" });
    expect(preview.details).toEqual([
      "600 lines, 5.7 KB at notes/long.html, built in 3 parts",
      "Zelt document template applied: house stylesheet, light and dark, equations",
    ]);
    const shown = preview.body.split("\n");
    expect(shown).toHaveLength(61);
    expect(shown[40]).toBe("[... 540 more lines ...]");
    expect(shown[60]).toBe("third 200");
    expect(card.confirmation!.fields.card).toMatch(/^[0-9a-f]{8}$/);

    const done = await bench.approve(card);
    expect(done.data).toMatchObject({ path: "notes/long.html", parts: 3, total_lines: expect.any(Number), status_line: expect.stringMatching(/^long\.html: written, \d+ lines from 3 parts$/) });
    expect(bench.writes).toEqual([{ path: "notes/long.html", content: zeltDocumentPage(parts.join(""), "Chamber <venting>"), reason: "agent" }]);
    expect(bench.files.get("notes/long.html")).toContain("<title>Chamber &lt;venting&gt;</title>");
    expect(openDraft({ space: ME, session: SESSION, path: "notes/long.html" })).toBeNull();
  });

  it("refuses an older card after a newer last part, writing nothing", async () => {
    const { id } = await draftTwoParts();
    const older = await bench.call("append_workspace_file", { path: "notes/long.html", content: parts[2], draft: id, last: true });
    const newer = await bench.call("append_workspace_file", { path: "notes/long.html", content: `${parts[2]}the end\n`, draft: id, last: true });
    const refused = await bench.approve(older);
    expect(refused).toMatchObject({
      success: false,
      error: "This approval belongs to an earlier version of the draft, so nothing was written. Approve the latest card, or send the last part again for a new one.",
    });
    expect(bench.writes).toEqual([]);
    expect((await bench.approve(newer)).success).toBe(true);
    expect(bench.files.get("notes/long.html")).toContain("the end");
  });

  it("is dropped when its last card is cancelled, kept when an older card is", async () => {
    const { id } = await draftTwoParts();
    const older = await bench.call("append_workspace_file", { path: "notes/long.html", content: parts[2], draft: id, last: true });
    const newer = await bench.call("append_workspace_file", { path: "notes/long.html", content: parts[2], draft: id, last: true });
    expect(dropDraftOfCancelledCard(ME, SESSION, older.confirmation!.fields)).toBe(false);
    expect(dropDraftOfCancelledCard(ME, SESSION, newer.confirmation!.fields)).toBe(true);
    const after = await bench.approve(newer);
    expect(after.error).toBe(`There is no open draft ${id} of "notes/long.html".`);
    const next = await bench.call("append_workspace_file", { path: "notes/long.html", content: "more", draft: id });
    expect(next.error).toContain(`There is no open draft ${id} of "notes/long.html": it was written, replaced, cancelled or expired`);
  });

  it("stays open, unsealed, after a failed write, and the last part sent again writes it", async () => {
    const { id } = await draftTwoParts();
    const card = await bench.call("append_workspace_file", { path: "notes/long.html", content: parts[2], draft: id, last: true });
    bench.failNextWrite("No space left on device");
    expect(await bench.approve(card)).toMatchObject({
      success: false,
      error: "The file was not written: No space left on device. The draft is kept; send the last part again to retry.",
    });
    expect(openDraft({ space: ME, session: SESSION, path: "notes/long.html" })?.sealed).toBeNull();
    expect((await bench.approve(card)).error).toContain("earlier version of the draft");
    const again = await bench.call("append_workspace_file", { path: "notes/long.html", content: parts[2], draft: id, last: true });
    expect((await bench.approve(again)).success).toBe(true);
    expect(bench.writes).toHaveLength(1);
  });

  it("expires 60 minutes after its last part, and 24 hours after it was sealed", async () => {
    vi.useFakeTimers({ now: new Date("2025-03-04T10:00:00Z") });
    const { id } = await draftTwoParts("notes/a.md");
    vi.advanceTimersByTime(59 * 60_000);
    expect(openDraft({ space: ME, session: SESSION, path: "notes/a.md" })?.id).toBe(id);
    vi.advanceTimersByTime(60_000);
    expect(openDraft({ space: ME, session: SESSION, path: "notes/a.md" })).toBeNull();

    const sealed = await draftTwoParts("notes/b.md");
    const card = await bench.call("append_workspace_file", { path: "notes/b.md", content: "end", draft: sealed.id, last: true });
    vi.advanceTimersByTime(23 * 60 * 60_000);
    expect(openDraft({ space: ME, session: SESSION, path: "notes/b.md" })?.sealed).not.toBeNull();
    vi.advanceTimersByTime(60 * 60_000);
    expect((await bench.approve(card)).error).toBe(`There is no open draft ${sealed.id} of "notes/b.md".`);
    expect(bench.writes).toEqual([]);
  });

  it("is replaced by a new first part and dropped by a whole write or an edit-and-resend", async () => {
    const { id } = await draftTwoParts("notes/c.md");
    const again = await bench.call("write_workspace_file", { path: "notes/c.md", content: "anew", more: true });
    expect((again.data as { note: string }).note).toContain(`It replaces the open draft ${id}.`);

    const whole = await bench.call("write_workspace_file", { path: "notes/c.md", content: "whole\n" });
    expect((await bench.approve(whole)).data).toMatchObject({ note: "The open draft of this file was dropped: the file was just written whole." });

    vi.useFakeTimers({ now: new Date("2025-03-04T10:00:00Z") });
    await bench.call("write_workspace_file", { path: "notes/d.md", content: "d", more: true });
    vi.advanceTimersByTime(5_000);
    await bench.call("write_workspace_file", { path: "notes/e.md", content: "e", more: true });
    expect(dropDraftsTouchedSince(ME, SESSION, Date.now() - 1_000)).toBe(1);
    expect(openDraft({ space: ME, session: SESSION, path: "notes/d.md" })).not.toBeNull();
    expect(openDraft({ space: ME, session: SESSION, path: "notes/e.md" })).toBeNull();
  });

  it("is kept per session: another conversation has no draft of the path", async () => {
    const { id } = await draftTwoParts("notes/f.md");
    const other = await bench.call("append_workspace_file", { path: "notes/f.md", content: "x", draft: id }, { sessionId: "chat-2" });
    expect(other.error).toContain(`There is no open draft ${id} of "notes/f.md"`);
  });

  it("refuses a part over 24 KB, a draft past 1,000 KB and an empty middle part", async () => {
    const { id } = await draftTwoParts("notes/g.md");
    expect((await bench.call("append_workspace_file", { path: "notes/g.md", content: kb(30), draft: id })).error).toBe(
      "This is 30 KB of content; one call carries at most 24 KB (about 300 lines) so that it finishes sending. Split this part into about 2 smaller parts, one per response, each with the same draft id.",
    );
    expect((await bench.call("append_workspace_file", { path: "notes/g.md", draft: id })).error).toBe(
      "content is required: only the last part may be empty (it then writes the draft as it stands).",
    );
    const draft = openDraft({ space: ME, session: SESSION, path: "notes/g.md" })!;
    draft.body = "z".repeat(999_000);
    expect((await bench.call("append_workspace_file", { path: "notes/g.md", content: kb(2), draft: id })).error).toBe(
      'The draft of "notes/g.md" would pass 1000 KB. Write a shorter file, or split it into several files.',
    );
  });

  it("over an existing file above 24 KB needs the reason with its first part", async () => {
    const first = await bench.call("write_workspace_file", { path: "notes/big.md", content: "a", more: true });
    expect(first.error).toContain('"notes/big.md" already exists and is 25 KB.');
    bench.files.set("notes/big.md", "small");
    const started = await bench.call("write_workspace_file", { path: "notes/big.md", content: "a", more: true });
    const id = (started.data as { draft: string }).draft;
    bench.files.set("notes/big.md", "x".repeat(25 * 1024));
    const last = await bench.call("append_workspace_file", { path: "notes/big.md", content: "b", draft: id, last: true });
    expect(last.error).toBe(
      '"notes/big.md" already exists and is 25 KB. Overwriting it whole is refused: change it with edit_workspace_file (find the region with search_workspace or read_workspace_file, then replace just that). If the entire file really must be replaced, call again with full_rewrite_reason. For a drafted file the reason goes with the first part: start the draft again with write_workspace_file, more: true and full_rewrite_reason.',
    );
  });

  it("of an existing file shows the diff of the whole file with the part count and the reason", async () => {
    const first = await bench.call("write_workspace_file", { path: "notes/small.md", content: "one\n", full_rewrite_reason: "Restructured", more: true });
    const id = (first.data as { draft: string }).draft;
    const card = await bench.call("append_workspace_file", { path: "notes/small.md", content: "three\n", draft: id, last: true });
    expect(card.confirmation?.preview).toMatchObject({
      kind: "diff",
      title: "Replace small.md",
      body: "@@ -1,2 +1,2 @@\n one\n-two\n+three",
      added: 1,
      removed: 1,
      details: ["2 lines now, 2 after (0.0 KB), built in 2 parts", "Reason: Restructured"],
      allowLabel: null,
    });
  });
});

describe("the draft's seal", () => {
  it.each([
    ["", "811c9dc5-0"],
    ["a", "e40c292c-1"],
    ["ä€", "2411a38d-2"],
  ])("hashes %j by its UTF-16 code units as %s", (text, hash) => {
    expect(textHash(text)).toBe(hash);
  });

  it("counts a character outside the basic plane as two code units", () => {
    expect(textHash("😀")).toMatch(/-2$/);
    expect(textHash("😀")).not.toBe(textHash("\ud83d"));
  });
});

describe("an append without draft", () => {
  it("to a template page lands inside the page, before its closing part", async () => {
    bench.files.set("notes/page.html", zeltDocumentPage("<p>first</p>\n", "Page"));
    const card = await bench.call("append_workspace_file", { path: "notes/page.html", content: "<p>second</p>\n\n" });
    expect(card.confirmation?.preview).toMatchObject({ kind: "text", title: "Add to page.html", body: "<p>second</p>\n" });
    expect(card.confirmation?.preview?.details?.[0]).toMatch(/^Adds 2 lines at the end \(\d+ lines now, 0\.0 KB added\)$/);
    const done = await bench.approve(card);
    expect(done.data).toMatchObject({ added_lines: 2 });
    expect(bench.files.get("notes/page.html")!.endsWith('<p>first</p>\n<p>second</p>\n</div>\n</body>\n</html>\n')).toBe(true);
  });

  it("to a plain file adds the text at its end as given", async () => {
    const done = await bench.approve(await bench.call("append_workspace_file", { path: "notes/small.md", content: "three\n" }));
    expect(bench.files.get("notes/small.md")).toBe("one\ntwo\nthree\n");
    expect(done.data).toMatchObject({ added_lines: 1, total_lines: 3, status_line: "small.md: 1 lines added, 3 total" });
  });

  it.each([
    [
      "to a missing file answers the draft advice",
      { path: "notes/none.md", content: "x" },
      '"notes/none.md" does not exist yet. A short file is one write_workspace_file call. A long one is drafted: write_workspace_file with the first part (at most 20 KB) and more: true, then append_workspace_file with the draft id it returns, the final part with last: true.',
    ],
    ["with last: true", { path: "notes/small.md", content: "x", last: true }, "last: true ends a drafted file and needs its draft id (draft). To add to an existing file, leave last out."],
    ["with nothing", { path: "notes/small.md" }, "content is required and cannot be empty"],
    ["out of the space", { path: "notes/../../x.md", content: "x" }, "The path notes/../../x.md leads out of the space's workspace folder."],
    [
      "over 24 KB",
      { path: "notes/small.md", content: kb(50) },
      "This is 50 KB of content; one call carries at most 24 KB (about 300 lines) so that it finishes sending. Split it into about 3 smaller append_workspace_file calls, one per response.",
    ],
  ])("%s", async (_, args, text) => {
    const answer = await bench.call("append_workspace_file", args);
    expect(answer).toMatchObject({ success: false, error: text });
    expect(bench.writes).toEqual([]);
  });

  it("while a draft of the path is open names the draft to continue", async () => {
    const first = await bench.call("write_workspace_file", { path: "notes/small.md", content: "draft", more: true });
    const id = (first.data as { draft: string }).draft;
    expect((await bench.call("append_workspace_file", { path: "notes/small.md", content: "x" })).error).toBe(
      `A draft of "notes/small.md" is open (${id}, 1 part): continue it with draft: "${id}", or start over with write_workspace_file and more: true.`,
    );
  });
});
