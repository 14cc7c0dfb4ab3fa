import { describe, expect, it } from "vitest";

import { attachmentKind, MIB } from "./attachmentKinds";
import { attachmentFileName, INVALID_FILENAME } from "./attachmentName";
import { estimatedAttachmentTokens, extractedAttachmentTokens } from "./attachmentTokens";
import { extractionErrorText, hideLocalPaths } from "./extractionError";

const PPTX = "application/vnd.openxmlformats-officedocument.presentationml.presentation";

describe("what may be attached", () => {
  it.each([
    ["a PNG", "image/png", "a.png", 1 * MIB, { format: "image" }],
    ["a JPEG of 5 MiB exactly", "image/jpeg", "a.jpg", 5 * MIB, { format: "image" }],
    ["a picture over 5 MiB", "image/webp", "a.webp", 5 * MIB + 1, { refusal: "File is too large (5.0MB). Max for this format is 5MB." }],
    ["a PDF up to 32 MiB as a document", "application/pdf", "m.pdf", 32 * MIB, { format: "document" }],
    ["a larger PDF is extracted", "application/pdf", "m.pdf", 60 * MIB, { format: "mineru_mixed" }],
    ["a PDF over 200 MiB", "application/pdf", "m.pdf", 210 * MIB, { refusal: "File is too large (210.0MB). Max for this format is 200MB." }],
    ["a slide deck by its type", PPTX, "deck.pptx", 60 * MIB, { format: "mineru_mixed" }],
    ["an old workbook by its extension alone", "", "sheet.XLS", 2 * MIB, { format: "mineru_mixed" }],
    ["a sized office file told in MiB", "application/msword", "a.doc", 300 * MIB + MIB / 2, { refusal: "File is too large (300.5MB). Max for this format is 200MB." }],
    ["a text file", "text/plain", "log.txt", 10, { refusal: "Unsupported file type (text/plain). Supported: images (PNG/JPEG/GIF/WebP), PDFs, PPTX, DOCX, XLSX." }],
    ["a file of no type", "", "blob", 10, { refusal: "Unsupported file type (unknown). Supported: images (PNG/JPEG/GIF/WebP), PDFs, PPTX, DOCX, XLSX." }],
  ])("%s", (_case, type, name, size, kind) => {
    expect(attachmentKind(type, name, size)).toEqual(kind);
  });
});

describe("the estimated tokens", () => {
  it.each([
    ["an image", estimatedAttachmentTokens("image", 4 * MIB), 1500],
    ["a small PDF counts one unit", estimatedAttachmentTokens("document", 10), 1500],
    ["a PDF of three units and a byte", estimatedAttachmentTokens("document", 3 * 122_880 + 1), 4 * 1500],
    ["an empty mixed document counts one unit", estimatedAttachmentTokens("mineru_mixed", 0), 2300],
    ["a 60 MiB deck", estimatedAttachmentTokens("mineru_mixed", 60 * MIB), 768 * 2300],
    ["an extracted document", extractedAttachmentTokens(10_001, 3), 2501 + 4500],
  ])("%s", (_case, tokens, expected) => {
    expect(tokens).toBe(expected);
  });
});

describe("the stored file name", () => {
  it.each([
    ["../../x.png", "x.png"],
    ["a\\b.pdf", "b.pdf"],
    ["C:\\Users\\me\\scan.png", "scan.png"],
    ["line\nbreak\u0007.png", "line_break_.png"],
    ["tab\tand\u007fdel.pdf", "tab_and_del.pdf"],
    ["..", null],
    [".", null],
    ["", null],
    ["folder/", null],
    ["a..b.pdf", null],
  ])("%j is stored as %j", (name, stored) => {
    expect(attachmentFileName(name)).toBe(stored);
  });

  it("is refused in the native side's words", () => {
    expect(INVALID_FILENAME).toBe("Invalid filename");
  });
});

describe("the extraction's failure sentence", () => {
  const data = "/srv/zelt-data";
  it.each([
    ["MinerU not installed. Install with: conda create …", "MinerU is not installed on this machine."],
    ["MinerU timed out after 10 minutes", "MinerU timed out — try a smaller document."],
    ["MinerU failed: exit 2 in /tmp/.tmpABC/out", "Extraction failed — the document format may not be supported."],
    ["Attachment file not found: /home/anna/.local/share/dev.zelt.desktop/chat-attachments/s/a/x.pdf.", "Attachment file not found: <path>."],
    ["Cannot open /root/cache and /var/tmp/x.bin, see /tmp", "Cannot open <path> and <path>, see <path>"],
    ["Broken file in /srv/zelt-data/chat-attachments/s/a/deck.pptx", "Broken file in <path>"],
    ["/usr/lib/libfoo.so missing", "/usr/lib/libfoo.so missing"],
    ["   ", "Extraction failed."],
    ["e".repeat(260), "e".repeat(200)],
  ])("%j", (error, shown) => {
    expect(extractionErrorText(error, data)).toBe(shown);
  });

  it("leaves words that only begin like a path alone", () => {
    expect(hideLocalPaths("see /tmpfile and /rooted and a/tmp/b")).toBe("see /tmpfile and /rooted and a/tmp/b");
  });
});
