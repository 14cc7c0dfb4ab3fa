// Note images: the copies a note keeps of its pictures when taken in, and the
// addresses its "zelt-img:" references are shown from.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { resetDataDirCache } from "../../foundation/shell/start/dataDir";
import { installWorkspaceBridge } from "../../test/workspace";
import { ME, signIn } from "../../test/fixtures";
import { resolveNoteImageRefs, resolveNoteImageRefsIn } from "./resolveNoteImageRefs";
import { imageExtension, MAX_NOTE_IMAGE_BYTES, snapshotNoteImages } from "./snapshotNoteImages";

const DATA = "/home/ana/.local/share/dev.zelt.desktop";
const FOLDER = "note_1700000000000_abcd1234";
const COPY = `${DATA}/figures/${FOLDER}`;

let bridge: FakeBridge;
/** Workspace file sizes by native path; a path not listed is missing. */
let files: Record<string, { size: number; mime: string }>;

beforeEach(() => {
  signIn();
  resetDataDirCache();
  files = {};
  bridge = installWorkspaceBridge()
    .on("data_dir", () => DATA)
    .on("plugin:path|join", (a: { paths: string[] }) => a.paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|write_file", () => null)
    .on("ws_read_binary", (a: { args: { path: string; max_bytes?: number } }) => {
      const file = files[a.args.path];
      if (!file) throw `No such file: ${a.args.path}`;
      if (a.args.max_bytes !== undefined && file.size > a.args.max_bytes) throw "too large: 4 MB, at most 3 MB";
      return { data: [1, 2, 3], mime_type: file.mime, size: file.size };
    });
});
afterEach(() => uninstallFakeBridge());

const inSpace = (path: string) => `${ME}/${path}`;
const written = () => bridge.callsOf("plugin:fs|write_file").map((c) => decodeURIComponent((c.options?.headers as Record<string, string>)["Zelt-Path"]));

describe("snapshotNoteImages", () => {
  it("copies only the first six relative images and points the note at the copies", async () => {
    for (let i = 1; i <= 8; i++) files[inSpace(`notes/img/p${i}.png`)] = { size: 100, mime: "image/png" };
    const note = Array.from({ length: 8 }, (_, i) => `![p${i + 1}](img/p${i + 1}.png)`).join("\n");
    const text = await snapshotNoteImages(FOLDER, note, "notes");
    expect(written()).toEqual([1, 2, 3, 4, 5, 6].map((n) => `${COPY}/note_img_${n}.png`));
    expect(text.split("\n")).toEqual([
      ...[1, 2, 3, 4, 5, 6].map((n) => `![p${n}](zelt-img:${COPY}/note_img_${n}.png)`),
      "![p7](img/p7.png)",
      "![p8](img/p8.png)",
    ]);
    expect(bridge.callsOf("ws_read_binary")[0].args).toEqual({ args: { path: inSpace("notes/img/p1.png"), max_bytes: MAX_NOTE_IMAGE_BYTES } });
  });

  it("skips an image over 3,000,000 bytes and one that cannot be read, keeping their references", async () => {
    files[inSpace("big.png")] = { size: MAX_NOTE_IMAGE_BYTES + 1, mime: "image/png" };
    files[inSpace("small.jpg")] = { size: MAX_NOTE_IMAGE_BYTES, mime: "image/jpeg" };
    const text = await snapshotNoteImages(FOLDER, "![a](big.png) ![b](gone.png) ![c](small.jpg 'Small')", "");
    expect(text).toBe(`![a](big.png) ![b](gone.png) ![c](zelt-img:${COPY}/note_img_1.jpg 'Small')`);
  });

  it("leaves web, data, asset and note-image addresses alone, and refuses a path that climbs out", async () => {
    const note = [
      "![w](https://example.com/a.png)",
      "![h](http://example.com/a.png)",
      "![d](data:image/png;base64,AAAA)",
      "![s](asset://localhost/x.png)",
      `![z](zelt-img:${COPY}/note_img_1.png)`,
      "![up](../x.png)",
      "![up2](img/../../x.png)",
      "![enc](%2e%2e/x.png)",
    ].join("\n");
    expect(await snapshotNoteImages(FOLDER, note, "notes")).toBe(note);
    expect(bridge.callsOf("ws_read_binary")).toEqual([]);
  });

  it("copies one picture shown twice once, and reads a name with blanks in angle brackets", async () => {
    files[inSpace("notes/my pic.webp")] = { size: 10, mime: "image/webp" };
    const text = await snapshotNoteImages(FOLDER, "![a](<my pic.webp>) ![b](my%20pic.webp)", "notes");
    expect(text).toBe(`![a](zelt-img:${COPY}/note_img_1.webp) ![b](zelt-img:${COPY}/note_img_1.webp)`);
    expect(bridge.callsOf("ws_read_binary")).toHaveLength(1);
  });

  it.each([
    ["a.PNG", "", "png"],
    ["a.jpeg", "image/jpeg", "jpeg"],
    ["picture", "image/jpeg", "jpg"],
    ["picture", "image/webp", "webp"],
    ["picture", "image/gif", "png"],
    ["picture", "", "png"],
  ])("names the copy of %s (%s) .%s", (path, mime, ext) => {
    expect(imageExtension(path, mime)).toBe(ext);
  });
});

describe("resolveNoteImageRefs", () => {
  const asset = (path: string) => `asset://localhost/${encodeURIComponent(path)}`;

  it("shows a copy of this computer's figures folder through the asset protocol", async () => {
    expect(await resolveNoteImageRefs(`![a](zelt-img:${COPY}/note_img_1.png "One")`)).toBe(`![a](${asset(`${COPY}/note_img_1.png`)} "One")`);
  });

  it("re-roots a path under another computer's figures folder onto this one's", async () => {
    const elsewhere = `/Users/ben/Library/Application Support/dev.zelt.desktop/figures/${FOLDER}/note_img_2.png`;
    expect(await resolveNoteImageRefsIn(`![b](<zelt-img:${elsewhere}>)`, DATA)).toBe(`![b](${asset(`${COPY}/note_img_2.png`)})`);
  });

  it.each([
    ["outside any figures folder", "/etc/passwd"],
    ["climbing out of this figures folder", `${DATA}/figures/../identity.json`],
    ["climbing out after a foreign figures folder", "/x/figures/a/../../../etc/passwd"],
    ["the figures folder itself", `${DATA}/figures/`],
  ])("gives an empty target to a path %s", async (_, path) => {
    expect(await resolveNoteImageRefsIn(`![x](zelt-img:${path}) ![w](https://e.com/a.png)`, DATA)).toBe("![x]() ![w](https://e.com/a.png)");
  });

  it("leaves a text without note images untouched", async () => {
    expect(await resolveNoteImageRefs("![w](img/a.png)")).toBe("![w](img/a.png)");
    expect(bridge.callsOf("data_dir")).toEqual([]);
  });
});
