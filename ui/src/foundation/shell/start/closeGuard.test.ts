// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { TAB_DISCARDED_EVENT } from "../page/pageEvents";
import { registerTabSaver, type TabSaveOutcome } from "../../stores/tabSaving";
import { useTabStore, type Tab } from "../../stores/tabStore";
import { BEFORE_CLOSE_HOOK, installCloseGuard } from "./closeGuard";

const tab = (id: string, isDirty: boolean): Tab => ({ id, type: "workspace-file", entityId: `${id}.md`, title: id, isPreview: false, isDirty });
const beforeClose = () => (window as unknown as Record<string, () => Promise<boolean>>)[BEFORE_CLOSE_HOOK]();

let undo: (() => void)[] = [];
afterEach(() => {
  undo.forEach((u) => u());
  undo = [];
  vi.restoreAllMocks();
});

describe("the window's close", () => {
  it.each<[string, TabSaveOutcome, boolean | null, boolean, string[]]>([
    ["every dirty tab saved: it closes without a question", "saved", null, true, []],
    ["a save failed, No: the window stays", "failed", false, false, []],
    ["a file changed elsewhere, Yes: it closes, that tab's changes discarded", "changed-elsewhere", true, true, ["b"]],
  ])("%s", async (_case, second, answer, closes, discarded) => {
    installCloseGuard();
    useTabStore.setState({ tabs: [tab("a", true), tab("b", true), tab("c", false)], activeTabId: "a" });
    const saved: string[] = [];
    const saver = (id: string, outcome: TabSaveOutcome) => async () => {
      saved.push(id);
      return outcome;
    };
    undo.push(registerTabSaver("a", saver("a", "saved")), registerTabSaver("b", saver("b", second)), registerTabSaver("c", saver("c", "failed")));
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(answer ?? true);
    const heard: string[] = [];
    const hear = (e: Event) => heard.push((e as CustomEvent<{ id: string }>).detail.id);
    window.addEventListener(TAB_DISCARDED_EVENT, hear);
    undo.push(() => window.removeEventListener(TAB_DISCARDED_EVENT, hear));

    expect(await beforeClose()).toBe(closes);
    expect(saved).toEqual(["a", "b"]);
    if (answer === null) expect(confirm).not.toHaveBeenCalled();
    else expect(confirm).toHaveBeenCalledWith("You have unsaved changes. Close anyway?");
    expect(heard).toEqual(discarded);
  });
});
