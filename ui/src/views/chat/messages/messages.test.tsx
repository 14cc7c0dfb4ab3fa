// The conversation as the panel shows it: the user's bubble with its edit and
// re-run, answers with their sources, the folded reasoning, the condensed
// divider, tool cards whose approval goes to the chat, and the working line.
import { act, fireEvent, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";

import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { fakeChat, installQuietBridge, message, renderChat, showList } from "../testing/fakeChat";

beforeEach(() => {
  installQuietBridge();
});


describe("the user's message", () => {
  it("opens an editor whose Save & rerun needs a changed, non-empty text; Ctrl+Enter saves and Escape cancels", async () => {
    const asked = message("user", "Why does the turbo pump trip?", { mentionTitles: ["Turbo pump"] });
    const chat = fakeChat({ messages: [asked, message("assistant", "Because of the bearing.")] });
    const view = renderChat(chat);
    await showList(view.container, chat.messages.length);

    fireEvent.click(screen.getByRole("button", { name: "Edit message" }));
    const field = screen.getByRole("textbox", { name: "Edited message" }) as HTMLTextAreaElement;
    const save = () => screen.getByRole("button", { name: "Save & rerun" }) as HTMLButtonElement;
    expect(screen.getByText("Saving will replace later messages")).toBeTruthy();
    expect(save().disabled).toBe(true);
    fireEvent.change(field, { target: { value: "   " } });
    expect(save().disabled).toBe(true);
    fireEvent.change(field, { target: { value: "Why does the turbo pump trip at start?" } });
    expect(save().disabled).toBe(false);

    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("textbox", { name: "Edited message" })).toBeNull();
    expect(chat.editAndResend).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("button", { name: "Edit message" }));
    fireEvent.change(screen.getByRole("textbox", { name: "Edited message" }), { target: { value: "Why at start?" } });
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Edited message" }), { key: "Enter" });
    expect(chat.editAndResend).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByRole("textbox", { name: "Edited message" }), { key: "Enter", ctrlKey: true });
    expect(chat.editAndResend).toHaveBeenCalledWith(asked.id, "Why at start?");
    expect(screen.queryByRole("textbox", { name: "Edited message" })).toBeNull();
  });

  it("marks the mentioned titles, and waits with editing while a response runs", async () => {
    const asked = message("user", "Is @Turbo pump rated for @Chamber door vent?", { mentionTitles: ["Turbo pump", "Chamber door"] });
    const chat = fakeChat({ messages: [asked], isLoading: true });
    const view = renderChat(chat);
    await showList(view.container, chat.messages.length);
    expect([...view.container.querySelectorAll(".chat-mention")].map((m) => m.textContent)).toEqual(["@Turbo pump", "@Chamber door"]);
    const edit = screen.getByRole("button", { name: "Edit message" });
    expect(edit.getAttribute("title")).toBe("Wait for the current response to finish");
    fireEvent.click(edit);
    expect(screen.queryByRole("textbox", { name: "Edited message" })).toBeNull();
    // The answer has not begun: the footer says the assistant is thinking, the composer waits.
    expect(screen.getAllByText("Thinking…").length).toBeGreaterThan(0);
    const composer = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    expect(composer.disabled).toBe(true);
    expect(composer.placeholder).toBe("Generating…");
    fireEvent.click(screen.getByRole("button", { name: "Stop generating" }));
    expect(chat.stopStreaming).toHaveBeenCalled();
  });

  it("that was not answered says why under it, with Retry on the last question and the way to the AI settings", async () => {
    const reason = "Zelt could not reach 127.0.0.1:11434. Is the model's server running, and is the address right?";
    const earlier = message("user", "Is the chiller on?", { failure: { text: "", modelSettings: false } });
    const last = message("user", "What limits the bearing?", { failure: { text: reason, modelSettings: true } });
    const chat = fakeChat({ messages: [earlier, message("assistant", "Yes."), last] });
    const view = renderChat(chat);
    await showList(view.container, chat.messages.length);

    const marks = [...view.container.querySelectorAll(".chat-question-failed")];
    expect(marks.map((m) => m.querySelector(".chat-question-failed-text")!.textContent)).toEqual([
      "Not answered. Edit it to ask it again.",
      `Not answered. ${reason}`,
    ]);
    expect(screen.getAllByRole("button", { name: "Retry" })).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(chat.retryQuestion).toHaveBeenCalledWith(last.id);
    fireEvent.click(screen.getByRole("button", { name: "Open AI settings" }));
    expect(useSettingsStore.getState().settingsOpen).toBe(true);
    expect(useSettingsStore.getState().settingsCategory).toBe("ai");
  });
});

describe("answers and cards", () => {
  it("shows an answer with its numbered sources, time and model, the reasoning folded, and the condensed divider", async () => {
    const first = message("user", "Leak rate?");
    const answer = message("assistant", "Below **0.2 mTorr/min**.", {
      citations: [{ node_id: "n-leak", section: "Chamber leak rate" }, { section: "Service manual p.64" }],
      servedBy: "Your own model, fake-model",
    });
    const reasoning = message("assistant", "The manual lists the rate of rise.", { isThinking: true });
    const chat = fakeChat({
      messages: [first, answer, reasoning, message("user", "And the base pressure?")],
      latestSummary: { upToMessageId: answer.id, text: "earlier" },
    });
    const view = renderChat(chat);
    await showList(view.container, chat.messages.length);
    expect(view.container.querySelector(".chat-answer strong")?.textContent).toBe("0.2 mTorr/min");
    expect(screen.getByRole("button", { name: "[1] Chamber leak rate" })).toBeTruthy();
    expect((screen.getByRole("button", { name: "[2] Service manual p.64" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Your own model, fake-model")).toBeTruthy();
    expect(screen.getByText("Reasoning").closest("details")?.open).toBe(false);
    const rows = [...view.container.querySelectorAll(".chat-row, .chat-condensed")].map((r) => r.className);
    expect(rows).toEqual(["chat-row user", "chat-row assistant", "chat-condensed", "chat-row reasoning", "chat-row user"]);
    expect(screen.getByText("Earlier messages condensed")).toBeTruthy();
  });

  it("hands Confirm, the allowance and Cancel of a waiting card to the chat with the card's message", async () => {
    const call = { name: "write_workspace_file", arguments: { path: "notes/leak.md", content: "# Leak" } };
    const card = message("tool_result", "Writing a file", {
      toolCalls: [call],
      pendingConfirmation: {
        toolName: "write_workspace_file",
        success: true,
        confirmation: {
          action: "write_workspace_file",
          fields: call.arguments,
          preview: { kind: "text", title: "Write notes/leak.md", body: "# Leak", allowLabel: "Confirm and allow edits to this file" },
        },
      },
    });
    const chat = fakeChat({ messages: [message("user", "Write it down"), card] });
    const view = renderChat(chat);
    await showList(view.container, chat.messages.length);
    expect(screen.getByRole("region", { name: "Write notes/leak.md" })).toBeTruthy();
    // The card waits: nothing shows "Thinking…" though no answer came.
    expect(screen.queryByText("Thinking…")).toBeNull();

    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Confirm" })));
    expect(chat.confirmTool).toHaveBeenLastCalledWith(card.id, call, { allow: false });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Confirm and allow edits to this file" })));
    expect(chat.confirmTool).toHaveBeenLastCalledWith(card.id, call, { allow: true });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Cancel" })));
    expect(chat.cancelTool).toHaveBeenCalledWith(card.id);
  });

  it("shows the chat's notice in place of Thinking…, and its error in red", async () => {
    const chat = fakeChat({
      messages: [message("user", "Hello")],
      isLoading: true,
      notice: "Zelt is finishing shortening this conversation so it fits your model's server.",
      error: "Failed to get response",
    });
    const view = renderChat(chat);
    await showList(view.container, chat.messages.length);
    expect(screen.getByText("Zelt is finishing shortening this conversation so it fits your model's server.")).toBeTruthy();
    expect(screen.queryByText("Thinking…")).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe("Failed to get response");
  });
});
