import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useTabStore, type Tab } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { setDocumentReadingHook } from "./frameSlots";
import { READING_TIP, TabBar } from "./TabBar";

const tab = (id: string, extra: Partial<Tab> = {}): Tab => ({ id, type: "kb-node", title: `Tab ${id}`, isPreview: false, isDirty: false, ...extra });
const TAB_WIDTH = 40;
// jsdom has no PointerEvent; a mouse event of the pointer types carries what the drag reads.

beforeEach(() => {
  useTabStore.setState({ tabs: [tab("a"), tab("b"), tab("c")], activeTabId: "a" });
  useUIStore.setState({ propertyPanelOpen: false });
  // jsdom lays nothing out: every tab is 40 px wide.
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockReturnValue({ width: TAB_WIDTH } as DOMRect);
});
afterEach(() => {
  vi.restoreAllMocks();
  setDocumentReadingHook(null);
});

const order = () => useTabStore.getState().tabs.map((t) => t.id).join("");
const active = () => useTabStore.getState().activeTabId;
const tabEl = (id: string) => document.querySelector<HTMLElement>(`[data-tab-id="${id}"]`)!;

/** A press on the tab, a move by `dx`, the release, and the click the browser sends after it. */
function dragBy(id: string, dx: number) {
  const el = tabEl(id);
  const at = (type: string, x: number) => new MouseEvent(type, { bubbles: true, button: 0, clientX: x });
  act(() => {
    el.dispatchEvent(at("pointerdown", 100));
    window.dispatchEvent(at("pointermove", 100 + dx / 2));
    window.dispatchEvent(at("pointermove", 100 + dx));
    window.dispatchEvent(at("pointerup", 100 + dx));
    fireEvent.click(el);
  });
}

describe("dragging a tab", () => {
  it.each([
    ["3 px is a click: the tab becomes active, the order stays", "c", 3, "abc", "c"],
    ["5 px is a drag: no click, nothing passed yet", "c", 5, "abc", "a"],
    ["past the middle of the next tab moves it there", "a", 2 + TAB_WIDTH / 2 + 1, "bac", "a"],
    ["past two tabs moves it to the end", "a", 2 * (TAB_WIDTH + 2) + 1, "bca", "a"],
    ["leftwards past one tab", "c", -(2 + TAB_WIDTH / 2 + 1), "acb", "a"],
  ])("%s", (_case, id, dx, after, activeAfter) => {
    render(<TabBar />);
    dragBy(id, dx);
    expect([order(), active()]).toEqual([after, activeAfter]);
  });

  it("the tabs passed slide aside by the dragged tab's width and the gap while dragging", () => {
    render(<TabBar />);
    const at = (type: string, x: number) => new MouseEvent(type, { bubbles: true, button: 0, clientX: x });
    act(() => {
      tabEl("a").dispatchEvent(at("pointerdown", 100));
      window.dispatchEvent(at("pointermove", 100 + 2 + TAB_WIDTH / 2 + 1));
    });
    expect([tabEl("a").style.transform, tabEl("b").style.transform, tabEl("c").style.transform]).toEqual([
      "translateX(23px)",
      "translateX(-42px)",
      "translateX(0px)",
    ]);
    expect(tabEl("b").style.transition).toBe("transform 160ms ease");
    act(() => void window.dispatchEvent(at("pointerup", 123)));
    expect(tabEl("a").style.transform).toBe("");
  });
});

describe("the tabs' marks", () => {
  it("a double click pins a preview tab, which loses its italics", () => {
    useTabStore.setState({ tabs: [tab("a", { isPreview: true })], activeTabId: "a" });
    render(<TabBar />);
    expect(tabEl("a").classList.contains("preview")).toBe(true);
    fireEvent.doubleClick(tabEl("a"));
    expect(useTabStore.getState().tabs[0].isPreview).toBe(false);
    expect(tabEl("a").classList.contains("preview")).toBe(false);
  });

  it("an unsaved tab shows ● before its title; a clean one does not", () => {
    useTabStore.setState({ tabs: [tab("a", { isDirty: true }), tab("b")], activeTabId: "a" });
    render(<TabBar />);
    expect(tabEl("a").querySelector(".tab-title")!.textContent).toBe("● Tab a");
    expect(tabEl("b").querySelector(".tab-title")!.textContent).toBe("Tab b");
  });

  it("a document being read carries the pulsing dot with its tooltip", () => {
    setDocumentReadingHook((id) => id === "d1");
    useTabStore.setState({
      tabs: [tab("doc-d1", { type: "kb-document", entityId: "d1" }), tab("doc-d2", { type: "kb-document", entityId: "d2" }), tab("kb-node-d1", { entityId: "d1" })],
      activeTabId: null,
    });
    render(<TabBar />);
    expect(screen.getAllByTitle(READING_TIP).map((dot) => dot.closest("[data-tab-id]")!.getAttribute("data-tab-id"))).toEqual(["doc-d1"]);
  });

  it("Close tab goes through closeTab, so an unsaved tab that cannot be saved asks first", async () => {
    useTabStore.setState({ tabs: [tab("a", { isDirty: true }), tab("b")], activeTabId: "a" });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    render(<TabBar />);
    // No editor saves tab "a": the question comes once the save is found not done.
    await act(async () => void fireEvent.click(within(tabEl("a")).getByRole("button", { name: "Close tab" })));
    expect([confirm.mock.calls.length, order()]).toEqual([1, "ab"]);
    fireEvent.click(within(tabEl("b")).getByRole("button", { name: "Close tab" }));
    expect([order(), active()]).toEqual(["a", "a"]);
  });
});

describe("the inspector switch", () => {
  it("shows or hides the property panel, named for what it will do", () => {
    render(<TabBar />);
    fireEvent.click(screen.getByRole("button", { name: "Show the inspector" }));
    expect(useUIStore.getState().propertyPanelOpen).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Hide the inspector" }));
    expect(useUIStore.getState().propertyPanelOpen).toBe(false);
  });
});

describe("tabs that do not fit", () => {
  // jsdom lays nothing out: the strip is made narrower than its tabs.
  const narrowStrip = () => {
    vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockReturnValue(900);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(300);
  };

  it("show the list of all open tabs only when the strip overflows", () => {
    render(<TabBar />);
    expect(screen.queryByRole("button", { name: "All open tabs" })).toBeNull();
  });

  it("are all in the list: one is picked, another closed while the list stays open", () => {
    narrowStrip();
    useTabStore.setState({ tabs: [tab("a"), tab("b", { isDirty: true }), tab("c", { monoId: "F7" })], activeTabId: "a" });
    render(<TabBar />);
    fireEvent.click(screen.getByRole("button", { name: "All open tabs" }));
    const list = screen.getByRole("menu", { name: "All open tabs" });
    expect(within(list).getAllByRole("menuitem").map((i) => [i.textContent, i.getAttribute("title")])).toEqual([
      ["Tab a", "Tab a"],
      ["● Tab b", "Tab b"],
      ["F7 Tab c", "Tab c"],
    ]);
    expect(document.activeElement?.textContent).toBe("Tab a");
    fireEvent.click(within(list).getAllByRole("button", { name: "Close tab" })[2]);
    expect(order()).toBe("ab");
    expect(screen.getByRole("menu")).toBeTruthy();
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "● Tab b" }));
    expect(active()).toBe("b");
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("turn the wheel's travel into sideways scrolling", () => {
    narrowStrip();
    render(<TabBar />);
    const strip = screen.getByRole("tablist", { name: "Editor tabs" });
    const wheel = new WheelEvent("wheel", { deltaY: 120, bubbles: true, cancelable: true });
    strip.dispatchEvent(wheel);
    expect([strip.scrollLeft, wheel.defaultPrevented]).toEqual([120, true]);
  });
});
