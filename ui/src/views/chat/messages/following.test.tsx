// The message list keeps the newest output in view while the user is within
// 80 px of the bottom; scrolled further up it stays put and offers "Jump to
// latest", which brings the view back and follows again.
import { act, fireEvent, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { fakeChat, installQuietBridge, measuredScroller, message, renderChat, ROW, scrollListTo, VIEWPORT } from "../testing/fakeChat";

const conversation = (n: number) => Array.from({ length: n }, (_, i) => message(i % 2 ? "assistant" : "user", `message ${i}`));

const visible = (container: HTMLElement) =>
  [...container.querySelectorAll("[data-index]")].map((e) => Number(e.getAttribute("data-index")));

async function tick() {
  await act(async () => {
    await new Promise((r) => setTimeout(r, 30));
  });
}

beforeEach(() => {
  installQuietBridge();
});

describe("following the output", () => {
  it("follows new messages at the bottom, and stays put with Jump to latest when scrolled up", async () => {
    const rows = { count: 30 };
    let messages = conversation(30);
    const view = renderChat(fakeChat({ messages }));
    const scroller = measuredScroller(view.container, rows);
    const shown = () => visible(view.container);
    const jump = () => screen.queryByRole("button", { name: "Jump to latest" });
    await tick();
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT);
    await vi.waitFor(() => expect(shown()).toContain(29));
    expect(jump()).toBeNull();

    // Within 80 px of the bottom, a new message is followed.
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT - 60, true);
    messages = [...messages, message("assistant", "a new answer")];
    rows.count = 31;
    view.update(fakeChat({ messages }));
    await vi.waitFor(() => expect(shown()).toContain(30));
    expect(jump()).toBeNull();

    // The list moving by itself (a row changing size), once the user's last
    // wheel turn is a while ago, is no reason to stop following.
    await act(async () => {
      await new Promise((r) => setTimeout(r, 450));
    });
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT);
    await scrollListTo(scroller, 300);
    await tick();
    expect(jump()).toBeNull();

    // Scrolled well up by the user, new output leaves the view where it is.
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT);
    await scrollListTo(scroller, 300, true);
    await vi.waitFor(() => expect(jump()).toBeTruthy());
    await vi.waitFor(() => expect(shown()).not.toContain(30));
    const before = shown();
    messages = [...messages, message("user", "and another"), message("assistant", "answer")];
    rows.count = 33;
    view.update(fakeChat({ messages }));
    // Long enough for a follow to have happened had it been due.
    await act(async () => {
      await new Promise((r) => setTimeout(r, 250));
    });
    expect(shown()).toEqual(before);

    // Jump to latest shows the newest again and follows from there.
    fireEvent.click(jump()!);
    await vi.waitFor(() => expect(shown()).toContain(32));
    await vi.waitFor(() => expect(jump()).toBeNull());
  });
});
