// Files attached to messages: written under the session's attachment folder
// and registered, extracted in the background when they are documents, sent
// to the model as blocks, and removed again.
import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import type { ContentBlock } from "../../model";
import { attachmentBlocks } from "./attachments/attachmentBlocks";
import { attachmentsOf } from "./attachments/attachmentsOf";
import { MIB } from "./attachments/attachmentKinds";
import { WAIT_FOR_ATTACHMENT } from "./controller/chatTexts";
import type { AttachedFile } from "./controller/attachmentOps";
import { DATA_DIR, chatHarnessPerTest, scriptedTurn, settle } from "./testing/chatHarness";
import type { ChatAttachment } from "./types";

vi.mock("../chat/runChatTurn", () => ({ runChatTurn: vi.fn() }));

const bench = chatHarnessPerTest();

const PPTX = "application/vnd.openxmlformats-officedocument.presentationml.presentation";
const bytes = (text: string) => new TextEncoder().encode(text);
const file = (name: string, type: string, content = "PNGDATA", size?: number): AttachedFile => ({
  name,
  type,
  size: size ?? content.length,
  arrayBuffer: async () => bytes(content).buffer as ArrayBuffer,
});
const b64 = (text: string) => Buffer.from(text).toString("base64");
const attachmentRows = () => bench.rows("SELECT filename, processed_format, extraction_status, estimated_input_tokens, message_id, extraction_error FROM chat_attachments");
const blocksOf = async (n: number): Promise<ContentBlock[]> => {
  const options = bench.turnCalls()[n]![7];
  return (await Promise.all((options.attachments ?? []).map((a) => a.blocks()))).flat();
};

async function mounted() {
  const hook = bench.mount();
  await settle();
  return hook.result;
}

describe("a picture", () => {
  it("is written, registered and stored with the session, then sent before the text", async () => {
    const result = await mounted();
    const session = result.current.currentSessionId;
    let attached!: ChatAttachment | null;
    await act(async () => void (attached = await result.current.attachFile(file("../../scope.png", "image/png"))));

    expect([...bench.files.keys()]).toEqual([`${DATA_DIR}/chat-attachments/${session}/${attached!.id}/scope.png`]);
    expect(bench.bridge.callsOf("attachment_register")[0]!.args).toEqual({ args: { session_id: session, id: attached!.id, filename: "scope.png" } });
    expect(bench.rows("SELECT title FROM chat_sessions")).toEqual([{ title: null }]);
    expect(attachmentRows()).toEqual([
      { filename: "scope.png", processed_format: "image", extraction_status: "ready", estimated_input_tokens: 1500, message_id: null, extraction_error: null },
    ]);
    expect(result.current.pendingAttachments.map((a) => a.filename)).toEqual(["scope.png"]);

    bench.turns(scriptedTurn({ steps: [{ text: "The trace shows ringing." }] }));
    await act(() => result.current.sendMessage("What does this trace show?"));
    expect(await blocksOf(0)).toEqual([
      { type: "text", text: "[Attachment: scope.png]" },
      { type: "image", source: { type: "base64", media_type: "image/png", data: b64("PNGDATA") } },
    ]);
    const user = result.current.messages[0]!;
    expect(bench.rows("SELECT message_id FROM chat_attachments")).toEqual([{ message_id: user.id }]);
    expect(attachmentsOf(user).map((a) => a.filename)).toEqual(["scope.png"]);
    expect(result.current.pendingAttachments).toEqual([]);
    expect(bench.rows("SELECT title FROM chat_sessions")).toEqual([{ title: "What does this trace show?" }]);
  });

  it("is sent as a document block when it is a small PDF", async () => {
    const result = await mounted();
    await act(() => result.current.attachFile(file("manual.pdf", "application/pdf", "%PDF-1.7")));
    bench.turns(scriptedTurn());
    await act(() => result.current.sendMessage("Summarise the manual"));
    expect(await blocksOf(0)).toEqual([{ type: "document", title: "manual.pdf", source: { type: "base64", media_type: "application/pdf", data: b64("%PDF-1.7") } }]);
  });
});

describe("a slide deck", () => {
  it("holds the message while it is extracted, then goes with its text and pictures", async () => {
    let finish!: (answer: unknown) => void;
    bench.bridge.on("attachment_extract", () => new Promise((resolve) => (finish = resolve)));
    const result = await mounted();
    let deck!: ChatAttachment | null;
    await act(async () => void (deck = await result.current.attachFile(file("deck.pptx", PPTX, "PK", 60 * MIB))));
    expect(deck!.status).toBe("extracting");
    expect(result.current.pendingAttachmentsBusy).toBe(true);

    await act(() => result.current.sendMessage("What is on slide 3?"));
    expect(result.current.error).toBe(WAIT_FOR_ATTACHMENT);
    expect(bench.turnCalls()).toHaveLength(0);
    expect(result.current.messages).toEqual([]);

    const folder = `${DATA_DIR}/chat-attachments/${deck!.sessionId}/${deck!.id}`;
    bench.files.set(`${folder}/extracted.md`, bytes("# Slide 3\nChamber pressure curve"));
    bench.files.set(`${folder}/images/p3.jpg`, bytes("JPG"));
    bench.files.set(`${folder}/images/chart`, bytes("PNG"));
    await act(async () => finish({ markdown_path: `${folder}/extracted.md`, markdown_chars: 4001, image_filenames: ["p3.jpg", "chart"], page_count: 3 }));
    await settle();
    expect(result.current.pendingAttachments[0]).toMatchObject({ status: "ready", estimatedInputTokens: 1001 + 3000 });
    expect(attachmentRows()[0]).toMatchObject({ extraction_status: "ready", estimated_input_tokens: 4001 });
    expect(result.current.pendingAttachmentsBusy).toBe(false);

    bench.turns(scriptedTurn());
    await act(() => result.current.sendMessage("What is on slide 3?"));
    expect(await blocksOf(0)).toEqual([
      { type: "text", text: "[Attachment: deck.pptx]\n\n# Slide 3\nChamber pressure curve" },
      { type: "image", source: { type: "base64", media_type: "image/jpeg", data: b64("JPG") } },
      { type: "image", source: { type: "base64", media_type: "image/png", data: b64("PNG") } },
    ]);
  });

  it("that fails to extract blocks the message until it is removed, with the failure in plain words", async () => {
    bench.bridge.on("attachment_extract", () => {
      throw "MinerU not installed. Install with: conda create -n mineru python=3.12";
    });
    const result = await mounted();
    let deck!: ChatAttachment | null;
    await act(async () => void (deck = await result.current.attachFile(file("deck.pptx", PPTX, "PK"))));
    await settle();
    expect(result.current.pendingAttachments[0]).toMatchObject({ status: "failed", error: "MinerU is not installed on this machine." });
    expect(attachmentRows()[0]).toMatchObject({ extraction_status: "failed", extraction_error: "MinerU is not installed on this machine." });

    await act(() => result.current.sendMessage("Read the deck"));
    expect(result.current.error).toBe("Attachment failed: MinerU is not installed on this machine. Remove it to continue.");

    await act(() => result.current.removeAttachment(deck!.id));
    expect(bench.bridge.callsOf("attachment_delete")[0]!.args).toEqual({ args: { session_id: deck!.sessionId, id: deck!.id } });
    expect(attachmentRows()).toEqual([]);
    expect(bench.files.size).toBe(0);
    bench.turns(scriptedTurn());
    await act(() => result.current.sendMessage("Read the deck"));
    expect(bench.turnCalls()).toHaveLength(1);
  });

  it("without its extraction says so to the model, and sends at most 100 pictures", async () => {
    const base = { id: "a", sessionId: "s", messageId: null, mimeType: PPTX, sizeBytes: 1, storagePath: "", format: "mineru_mixed" as const, status: "ready" as const, error: null, estimatedInputTokens: 0 };
    expect(await attachmentBlocks({ ...base, filename: "deck.pptx", payload: null })).toEqual([{ type: "text", text: "[attachment deck.pptx: extraction missing]" }]);
    const folder = `${DATA_DIR}/chat-attachments/s/a`;
    bench.files.set(`${folder}/extracted.md`, bytes("text"));
    const names = Array.from({ length: 120 }, (_, i) => `p${i}.webp`);
    for (const n of names) bench.files.set(`${folder}/images/${n}`, bytes(n));
    const blocks = await attachmentBlocks({ ...base, filename: "deck.pptx", payload: { markdown_path: `${folder}/extracted.md`, image_filenames: names } });
    expect(blocks).toHaveLength(101);
    expect(blocks[100]).toEqual({ type: "image", source: { type: "base64", media_type: "image/webp", data: b64("p99.webp") } });
  });
});

describe("a file's name", () => {
  it.each([
    ["../../x.png", "x.png"],
    ["a\\b.pdf", "b.pdf"],
    ["scan\u0007 1.png", "scan_ 1.png"],
  ])("%j is stored as %j", async (name, stored) => {
    const result = await mounted();
    const type = stored.endsWith(".pdf") ? "application/pdf" : "image/png";
    await act(() => result.current.attachFile(file(name, type)));
    expect([...bench.files.keys()].map((p) => p.split("/").pop())).toEqual([stored]);
    expect(attachmentRows().map((r: any) => r.filename)).toEqual([stored]);
  });

  it.each([[".."], ["folder/"], ["up..here.png"]])("%j is refused before anything is written", async (name) => {
    const result = await mounted();
    await act(() => result.current.attachFile(file(name, "image/png")));
    expect(result.current.error).toBe("Invalid filename");
    expect(bench.bridge.calls.filter((c) => c.cmd.startsWith("plugin:fs") || c.cmd.startsWith("attachment_"))).toEqual([]);
    expect(bench.rows("SELECT id FROM chat_sessions")).toEqual([]);
  });
});

describe("attaching", () => {
  it.each([
    ["a picture over 5 MiB", file("big.png", "image/png", "x", 6 * MIB), "File is too large (6.0MB). Max for this format is 5MB."],
    ["a text file", file("log.txt", "text/plain"), "Unsupported file type (text/plain). Supported: images (PNG/JPEG/GIF/WebP), PDFs, PPTX, DOCX, XLSX."],
  ])("refuses %s", async (_case, f, refusal) => {
    const result = await mounted();
    expect(await act(() => result.current.attachFile(f))).toBeNull();
    expect(result.current.error).toBe(refusal);
    expect(bench.files.size).toBe(0);
  });

  it("takes the waiting attachments away with a new chat", async () => {
    const result = await mounted();
    await act(() => result.current.attachFile(file("a.png", "image/png")));
    await act(() => result.current.clearChat());
    expect(result.current.pendingAttachments).toEqual([]);
    expect(bench.bridge.callsOf("attachment_delete")).toHaveLength(1);
    expect(attachmentRows()).toEqual([]);
  });

  it("gives every user message of a loaded session its attachments", async () => {
    const result = await mounted();
    await act(() => result.current.attachFile(file("a.png", "image/png")));
    bench.turns(scriptedTurn());
    await act(() => result.current.sendMessage("Look"));
    const session = result.current.currentSessionId;
    await act(() => result.current.clearChat());
    await act(() => result.current.loadSession(session));
    const [user, answer] = result.current.messages;
    expect(attachmentsOf(user!).map((a) => [a.filename, a.format, a.status])).toEqual([["a.png", "image", "ready"]]);
    expect(answer!.attachments).toBeUndefined();
  });
});
