// The message list keeps the newest output in view while the user is within
// 80 px of the bottom; scrolled further up it stays put and offers "Jump to
// latest", which brings the view back and follows again.
import { act, fireEvent, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";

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
    await tick();
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT);
    expect(visible(view.container)).toContain(29);
    expect(screen.queryByRole("button", { name: "Jump to latest" })).toBeNull();

    // Within 80 px of the bottom, a new message is followed.
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT - 60);
    messages = [...messages, message("assistant", "a new answer")];
    rows.count = 31;
    view.update(fakeChat({ messages }));
    await tick();
    expect(visible(view.container)).toContain(30);
    expect(screen.queryByRole("button", { name: "Jump to latest" })).toBeNull();

    // The list moving by itself (a row changing size) is no reason to stop following.
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT);
    await scrollListTo(scroller, 300);
    expect(screen.queryByRole("button", { name: "Jump to latest" })).toBeNull();

    // Scrolled well up by the user, new output leaves the view where it is.
    await scrollListTo(scroller, rows.count * ROW - VIEWPORT);
    await scrollListTo(scroller, 300, true);
    const before = visible(view.container);
    expect(before).not.toContain(30);
    expect(screen.getByRole("button", { name: "Jump to latest" })).toBeTruthy();
    messages = [...messages, message("user", "and another"), message("assistant", "answer")];
    rows.count = 33;
    view.update(fakeChat({ messages }));
    await tick();
    expect(visible(view.container)).toEqual(before);

    // Jump to latest shows the newest again and follows from there.
    fireEvent.click(screen.getByRole("button", { name: "Jump to latest" }));
    await tick();
    expect(visible(view.container)).toContain(32);
    expect(screen.queryByRole("button", { name: "Jump to latest" })).toBeNull();
  });
});
