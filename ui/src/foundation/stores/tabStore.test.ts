// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { TAB_DISCARDED_EVENT } from "../shell/page/pageEvents";
import { registerTabSaver, type TabSaveOutcome } from "./tabSaving";
import { useTabStore, type Tab, type TabRequest } from "./tabStore";

const tab = (id: string, more: Partial<Tab> = {}): Tab => ({
  id,
  type: "kb-node",
  entityId: id,
  title: id,
  isPreview: false,
  isDirty: false,
  ...more,
});

const state = () => useTabStore.getState();
const ids = () => state().tabs.map((t) => t.id);
const given = (tabs: Tab[], activeTabId: string | null) => useTabStore.setState({ tabs, activeTabId });

let discarded: unknown[];
const onDiscard = (e: Event) => discarded.push((e as CustomEvent).detail);

beforeEach(() => {
  given([], null);
  discarded = [];
  window.addEventListener(TAB_DISCARDED_EVENT, onDiscard);
});
afterEach(() => {
  window.removeEventListener(TAB_DISCARDED_EVENT, onDiscard);
  vi.restoreAllMocks();
});

describe("closing tabs", () => {
  it.each([
    ["the active middle of three: the tab that moved into its place", ["a", "b", "c"], "b", "b", ["a", "c"], "c"],
    ["the active last: the new last tab", ["a", "b", "c"], "c", "c", ["a", "b"], "b"],
    ["the only tab: none, which shows the start page", ["a"], "a", "a", [], null],
    ["an inactive tab: the active one stays", ["a", "b", "c"], "c", "a", ["b", "c"], "c"],
  ])("%s", (_case, open, active, closed, left, nowActive) => {
    given(open.map((id) => tab(id)), active);
    const confirm = vi.spyOn(window, "confirm");
    state().closeTab(closed);
    expect(ids()).toEqual(left);
    expect(state().activeTabId).toBe(nowActive);
    expect(confirm).not.toHaveBeenCalled();
    expect(discarded).toEqual([]);
  });

  it.each<[string, TabSaveOutcome | null, boolean, string[], string | null, unknown[]]>([
    ["saved: it closes without a question", "saved", false, ["a"], "a", []],
    ["the save failed, No: the tab stays open and active", "failed", false, ["a", "b"], "b", []],
    ["the file changed elsewhere, No: the tab stays", "changed-elsewhere", false, ["a", "b"], "b", []],
    ["the save failed, Yes: the discard goes out, then the tab", "failed", true, ["a"], "a", [{ id: "b", entityId: "node-b" }]],
    ["no editor to save it, Yes: the discard goes out, then the tab", null, true, ["a"], "a", [{ id: "b", entityId: "node-b" }]],
  ])("a dirty tab is saved first; %s", async (_case, outcome, answer, left, nowActive, events) => {
    given([tab("a"), tab("b", { isDirty: true, entityId: "node-b" })], "b");
    const saver = vi.fn(async () => outcome ?? "saved");
    const unregister = outcome ? registerTabSaver("b", saver) : () => {};
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(answer);
    let tabsWhenSent: string[] | null = null;
    const seeTabs = () => (tabsWhenSent = ids());
    window.addEventListener(TAB_DISCARDED_EVENT, seeTabs);
    await state().closeTab("b");
    window.removeEventListener(TAB_DISCARDED_EVENT, seeTabs);
    unregister();
    if (outcome) expect(saver).toHaveBeenCalledTimes(1);
    if (outcome === "saved") expect(confirm).not.toHaveBeenCalled();
    else expect(confirm).toHaveBeenCalledWith("You have unsaved changes. Close anyway?");
    expect(ids()).toEqual(left);
    expect(state().activeTabId).toBe(nowActive);
    expect(discarded).toEqual(events);
    if (events.length) expect(tabsWhenSent).toEqual(["a", "b"]);
  });

  it("a second close while the first still saves does nothing more", async () => {
    given([tab("a", { isDirty: true })], "a");
    let finish: (o: TabSaveOutcome) => void = () => {};
    const saver = vi.fn(() => new Promise<TabSaveOutcome>((resolve) => (finish = resolve)));
    const unregister = registerTabSaver("a", saver);
    const first = state().closeTab("a");
    await state().closeTab("a");
    finish("saved");
    await first;
    unregister();
    expect(saver).toHaveBeenCalledTimes(1);
    expect(ids()).toEqual([]);
  });

  it("closeActiveTab closes the active tab, and nothing without one", () => {
    given([tab("a"), tab("b")], "a");
    state().closeActiveTab();
    expect(ids()).toEqual(["b"]);
    given([tab("a")], null);
    state().closeActiveTab();
    expect(ids()).toEqual(["a"]);
  });
});

describe("opening tabs", () => {
  const req = (id: string, isPreview?: boolean): TabRequest => ({ id, type: "kb-document", title: id, isPreview });

  it.each([
    ["a preview replaces the open preview in its place", [tab("a"), tab("p", { isPreview: true }), tab("c")], req("q", true), ["a", "q", "c"], "q"],
    ["a preview with none open is appended", [tab("a")], req("q", true), ["a", "q"], "q"],
    ["a plain tab is appended, even beside a preview", [tab("p", { isPreview: true })], req("n"), ["p", "n"], "n"],
    ["an open tab is only activated", [tab("a"), tab("b", { title: "kept" })], { ...req("b"), title: "new" }, ["a", "b"], "b"],
  ])("%s", (_case, open, request, after, active) => {
    given(open, "a");
    state().openTab(request);
    expect(ids()).toEqual(after);
    expect(state().activeTabId).toBe(active);
    const opened = state().tabs.find((t) => t.id === request.id)!;
    if (open.some((t) => t.id === request.id)) expect(opened.title).toBe("kept");
    else expect(opened).toMatchObject({ isDirty: false, isPreview: request.isPreview ?? false });
  });

  it("morphTab replaces a tab in its place, or removes it when the new id is open elsewhere", () => {
    given([tab("a"), tab("p", { isPreview: true, isDirty: true }), tab("c")], "p");
    state().morphTab("p", { id: "doc-1", type: "kb-document", title: "Manual" });
    expect(ids()).toEqual(["a", "doc-1", "c"]);
    expect(state().tabs[1]).toMatchObject({ isPreview: false, isDirty: false });
    expect(state().activeTabId).toBe("doc-1");
    state().morphTab("doc-1", { id: "c", type: "kb-node", title: "c" });
    expect(ids()).toEqual(["a", "c"]);
    expect(state().activeTabId).toBe("c");
  });

  it("pinTab ends the preview; setDirty marks the tab", () => {
    given([tab("p", { isPreview: true })], "p");
    state().pinTab("p");
    state().setDirty("p", true);
    expect(state().tabs[0]).toMatchObject({ isPreview: false, isDirty: true });
  });
});

describe("moving between and reordering tabs", () => {
  it.each([
    ["nextTab on the last goes to the first", "nextTab", "c", "a"],
    ["nextTab with none active goes to the first", "nextTab", null, "a"],
    ["prevTab on the first goes to the last", "prevTab", "a", "c"],
    ["prevTab with none active goes to the last", "prevTab", null, "c"],
    ["nextTab in the middle goes on", "nextTab", "a", "b"],
  ] as const)("%s", (_case, step, active, next) => {
    given([tab("a"), tab("b"), tab("c")], active);
    state()[step]();
    expect(state().activeTabId).toBe(next);
  });

  it("with no tabs there is nowhere to go", () => {
    state().nextTab();
    expect(state().activeTabId).toBeNull();
  });

  it.each([
    [0, 2, ["b", "c", "a"]],
    [2, 0, ["c", "a", "b"]],
    [1, 1, ["a", "b", "c"]],
    [-1, 1, ["a", "b", "c"]],
    [0, 3, ["a", "b", "c"]],
    [3, 0, ["a", "b", "c"]],
    [0.5, 1, ["a", "b", "c"]],
  ])("reorderTabs(%s, %s)", (from, to, after) => {
    given([tab("a"), tab("b"), tab("c")], "a");
    state().reorderTabs(from, to);
    expect(ids()).toEqual(after);
  });
});
