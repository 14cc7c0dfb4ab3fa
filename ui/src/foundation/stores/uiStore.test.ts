import { beforeEach, describe, expect, it } from "vitest";

import { useUIStore } from "./uiStore";

const ui = () => useUIStore.getState();
const stages = () => ({ main: ui().mainWindowOpen, chat: ui().chatPanelOpen });

beforeEach(() => useUIStore.setState({ mainWindowOpen: true, chatPanelOpen: true, stageOrder: "main-chat", pendingSessionId: null }));

describe("stage toggles never leave both stages closed", () => {
  it.each([
    ["closing the chat while the main stage is closed reopens the main stage", { main: false, chat: true }, "toggleChatPanel", { main: true, chat: false }],
    ["closing the main stage while the chat is closed reopens the chat", { main: true, chat: false }, "toggleMainWindow", { main: false, chat: true }],
    ["closing the chat beside the main stage", { main: true, chat: true }, "toggleChatPanel", { main: true, chat: false }],
    ["closing the main stage beside the chat", { main: true, chat: true }, "toggleMainWindow", { main: false, chat: true }],
    ["opening the chat leaves the main stage as it is", { main: false, chat: false }, "toggleChatPanel", { main: false, chat: true }],
    ["opening the main stage leaves the chat as it is", { main: false, chat: true }, "toggleMainWindow", { main: true, chat: true }],
  ] as const)("%s", (_case, before, toggle, after) => {
    useUIStore.setState({ mainWindowOpen: before.main, chatPanelOpen: before.chat });
    ui()[toggle]();
    expect(stages()).toEqual(after);
  });
});

describe("the other layout actions", () => {
  it("swapStage flips the order", () => {
    ui().swapStage();
    expect(ui().stageOrder).toBe("chat-main");
    ui().swapStage();
    expect(ui().stageOrder).toBe("main-chat");
  });

  it("requestSession opens the chat with the session pending until the chat takes it", () => {
    useUIStore.setState({ chatPanelOpen: false });
    ui().requestSession("s-1");
    expect([ui().pendingSessionId, ui().chatPanelOpen]).toEqual(["s-1", true]);
    ui().clearPendingSession();
    expect(ui().pendingSessionId).toBeNull();
  });

  it("choosing a section opens the sidebar", () => {
    useUIStore.setState({ sidebarOpen: false });
    ui().setActiveSection("knowledge");
    expect([ui().activeSection, ui().sidebarOpen]).toEqual(["knowledge", true]);
  });
});
