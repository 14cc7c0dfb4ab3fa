// Attaching in the composer: a 60 MB slide deck asks about its long
// extraction, then about filling the context; a declined question attaches
// nothing; half the context only warns; the chips tell the size.
import { act, fireEvent, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { MIB, type ChatAttachment } from "../../../assistant/sessions";
import { useChatInputStore } from "../../../foundation/stores/chatInputStore";
import { CONTEXT_QUESTION, LONG_EXTRACTION_QUESTION, SLOW_WARNING } from "../chatTexts";
import { fakeChat, installQuietBridge, renderChat } from "../testing/fakeChat";

const DECK = "application/vnd.openxmlformats-officedocument.presentationml.presentation";

function aFile(name: string, type: string, size: number): File {
  const f = new File(["x"], name, { type });
  Object.defineProperty(f, "size", { value: size });
  return f;
}

const attached = (file: File, extra: Partial<ChatAttachment> = {}): ChatAttachment => ({
  id: `a-${file.name}`,
  sessionId: "session-1",
  messageId: null,
  filename: file.name,
  mimeType: file.type,
  sizeBytes: file.size,
  storagePath: "",
  format: "mineru_mixed",
  status: "extracting",
  error: null,
  payload: null,
  estimatedInputTokens: 0,
  ...extra,
});

function pick(...files: File[]) {
  fireEvent.change(screen.getByTestId("chat-file-picker"), { target: { files } });
}

async function answer(question: string, button: "Continue" | "Cancel") {
  const dialog = await screen.findByRole("alertdialog", { name: question });
  await act(async () => fireEvent.click(within(dialog, button)));
}
const within = (root: HTMLElement, label: string) => [...root.querySelectorAll("button")].find((b) => b.textContent === label)!;

beforeEach(() => {
  installQuietBridge();
  useChatInputStore.getState().clear();
});

describe("attaching", () => {
  it("asks a 60 MB slide deck about the long extraction, then about the context, and then attaches it", async () => {
    const chat = fakeChat({ attachFile: vi.fn(async () => null) });
    const view = renderChat(chat);
    const deck = aFile("Service training.pptx", DECK, 60 * MIB);
    pick(deck);
    await answer(LONG_EXTRACTION_QUESTION, "Continue");
    expect(chat.attachFile).not.toHaveBeenCalled();
    await answer(CONTEXT_QUESTION, "Continue");
    expect(chat.attachFile).toHaveBeenCalledWith(deck);

    view.update(fakeChat({ ...chat, pendingAttachments: [attached(deck)], pendingAttachmentsBusy: true }));
    const chips = screen.getByLabelText("Attachments");
    expect(chips.textContent).toContain("Service training.pptx");
    expect(chips.textContent).toContain("60.0 MB");
    expect(chips.textContent).toContain("Extracting…");
    expect(screen.getByText("Extracting attachment — this can take a couple of minutes for large documents.")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Send (Enter)" }).getAttribute("title")).toBe("Wait for the attachment to finish processing");

    fireEvent.click(screen.getByRole("button", { name: "Remove Service training.pptx" }));
    expect(chat.removeAttachment).toHaveBeenCalledWith("a-Service training.pptx");
  });

  it("attaches nothing when a question is declined, and asks a small deck nothing about extraction", async () => {
    const chat = fakeChat();
    const first = renderChat(chat);
    pick(aFile("big.pptx", DECK, 60 * MIB));
    await answer(LONG_EXTRACTION_QUESTION, "Cancel");
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(chat.attachFile).not.toHaveBeenCalled();

    // 2 MB of slides: no extraction question, but 25 units of 2,300 tokens fill a 60,000-token window.
    const small = aFile("small.pptx", DECK, 2 * MIB);
    first.unmount();
    renderChat(fakeChat({ ...chat, contextWindow: 60_000 }));
    pick(small);
    await answer(CONTEXT_QUESTION, "Cancel");
    expect(chat.attachFile).not.toHaveBeenCalled();
  });

  it("warns from half of the context, counting what the conversation and the pending files already hold", async () => {
    const png = aFile("trace.png", "image/png", 300 * 1024);
    const chat = fakeChat({
      contextFullness: 0.4,
      contextWindow: 10_000,
      pendingAttachments: [attached(aFile("a.png", "image/png", 1000), { format: "image", status: "ready", estimatedInputTokens: 1500 })],
    });
    renderChat(chat);
    // 4,000 + 1,500 + 1,500 of 10,000: the warning, no question.
    pick(png);
    await vi.waitFor(() => expect(chat.attachFile).toHaveBeenCalledWith(png));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(screen.getByText(SLOW_WARNING)).toBeTruthy();
    expect(screen.getByLabelText("Attachments").textContent).toContain("1 KB");
  });

  it("hands a file of a kind the chat refuses to it unasked, so it says why", async () => {
    const chat = fakeChat();
    renderChat(chat);
    const zip = aFile("logs.zip", "application/zip", 90 * MIB);
    pick(zip);
    await vi.waitFor(() => expect(chat.attachFile).toHaveBeenCalledWith(zip));
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });
});
