// One open note: its text as read and as edited, the mode it is edited in,
// its saves (700 ms after the last change, at once on request), the save when
// its tab closes, the closing save when the editor goes away, and the reload
// after a restore.
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";

import { workspaceKeys } from "../../../foundation/data";
import { PAGE_EVENTS, TAB_DISCARDED_EVENT, type TabDiscardedDetail } from "../../../foundation/shell/page/pageEvents";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { registerTabSaver } from "../../../foundation/stores/tabSaving";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { useWorkspaceFile, useWriteWorkspaceFile } from "../../../foundation/workspace";
import { closingSave, saveIfUnchanged } from "./closingSave";
import { joinFrontMatter } from "./frontMatter";
import { textToWrite, usesCrlf } from "./lineBreaks";
import { lossOf, openingMode, richParts, RICH_EDITOR_MAX_CHARS, type NoteModeState } from "./noteOpening";

export const AUTOSAVE_DELAY_MS = 700;

export interface NoteState extends NoteModeState {
  /** The path the text was read for; null until it arrives (and after a restore). */
  loadedPath: string | null;
  text: string;
  savedText: string;
  crlf: boolean;
  /** What a switch to rich text would lose, while its warning shows. */
  pendingSwitchLoss: string[] | null;
}

const UNLOADED: NoteState = {
  loadedPath: null,
  text: "",
  savedText: "",
  crlf: false,
  mode: "text",
  lossList: [],
  tooLarge: false,
  frontMatter: "",
  richBody: "",
  pendingSwitchLoss: null,
};

// Only a change of the mark touches the tabs: every write of them redraws the frame.
function markDirty(tabId: string, dirty: boolean): void {
  const tab = useTabStore.getState().tabs.find((t) => t.id === tabId);
  if (tab && tab.isDirty !== dirty) useTabStore.getState().setDirty(tabId, dirty);
}

export function useNoteDocument(path: string, tabId: string) {
  const space = useSpaceStore((s) => s.orgId);
  const client = useQueryClient();
  const file = useWorkspaceFile(path);
  const { mutateAsync: writeFile } = useWriteWorkspaceFile();
  const [state, setState] = useState<NoteState>(UNLOADED);
  // The latest state for the saves and the closing save, which outlive renders.
  const latest = useRef(state);
  latest.current = state;
  const update = useCallback((change: (s: NoteState) => NoteState) => {
    latest.current = change(latest.current);
    setState(latest.current);
  }, []);

  // Opening: whenever the file's text arrives for a path not yet loaded.
  const content = file.data?.content;
  useEffect(() => {
    if (content === undefined || latest.current.loadedPath === path) return;
    update(() => ({ ...UNLOADED, loadedPath: path, text: content, savedText: content, crlf: usesCrlf(content), ...openingMode(content) }));
  }, [content, path, update]);

  // Saving.
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const running = useRef<Promise<void> | null>(null);
  // The last text a save wrote, for the closing save after a save still under way.
  const written = useRef<{ path: string; text: string } | null>(null);
  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const saveNow = useCallback(async (): Promise<void> => {
    cancelTimer();
    // One save at a time; the one that follows writes the newest text.
    while (running.current) await running.current;
    const s = latest.current;
    if (s.loadedPath === null || s.text === s.savedText) return;
    const { loadedPath, text, crlf } = s;
    const saving = writeFile({ path: loadedPath, content: textToWrite(text, crlf), reason: "user" })
      .then(() => {
        written.current = { path: loadedPath, text };
        update((now) => (now.loadedPath === loadedPath ? { ...now, savedText: text } : now));
      })
      .catch(() => {
        // The mutation's toast tells; the text stays unsaved.
      });
    running.current = saving;
    await saving;
    if (running.current === saving) running.current = null;
  }, [update, writeFile]);

  // Closing the tab saves first, over the text the editor last saw only; what
  // came of it decides whether the user is asked.
  useEffect(
    () =>
      registerTabSaver(tabId, async () => {
        cancelTimer();
        while (running.current) await running.current;
        const s = latest.current;
        if (s.loadedPath === null || s.text === s.savedText) return "saved";
        const { loadedPath, text, savedText, crlf } = s;
        const outcome = await saveIfUnchanged({ path: loadedPath, space, text, savedText, crlf, client }, (p, content) =>
          writeFile({ path: p, content, reason: "user", space }),
        );
        if (outcome === "saved") {
          written.current = { path: loadedPath, text };
          update((now) => (now.loadedPath === loadedPath ? { ...now, savedText: text } : now));
        }
        return outcome;
      }),
    [tabId, space, client, writeFile, update],
  );

  const dirty = state.loadedPath !== null && state.text !== state.savedText;
  useEffect(() => {
    markDirty(tabId, dirty);
    if (!dirty) return;
    timer.current = setTimeout(() => void saveNow(), AUTOSAVE_DELAY_MS);
    return cancelTimer;
  }, [dirty, state.text, saveNow, tabId]);

  /** The user's edit: it pins the tab and clears a pending switch warning. */
  const edited = useCallback(
    (change: (s: NoteState) => Partial<NoteState>) => {
      const tab = useTabStore.getState().tabs.find((t) => t.id === tabId);
      if (tab?.isPreview) useTabStore.getState().pinTab(tabId);
      update((s) => ({ ...s, ...change(s), pendingSwitchLoss: null }));
    },
    [tabId, update],
  );
  const edit = useCallback((text: string) => edited(() => ({ text })), [edited]);
  const editRichBody = useCallback(
    (markdown: string) => edited((s) => ({ text: joinFrontMatter(s.frontMatter, markdown), richBody: markdown })),
    [edited],
  );

  // Switching modes.
  const toText = useCallback(() => update((s) => ({ ...s, mode: "text", lossList: [], tooLarge: false, pendingSwitchLoss: null })), [update]);
  const toRich = useCallback(
    (despiteLoss = false) =>
      update((s) => {
        if (s.text.length > RICH_EDITOR_MAX_CHARS) return { ...s, tooLarge: true, pendingSwitchLoss: null };
        const lost = despiteLoss ? [] : lossOf(s.text);
        if (lost.length > 0) return { ...s, pendingSwitchLoss: lost };
        return { ...s, mode: "rich", lossList: [], tooLarge: false, pendingSwitchLoss: null, ...richParts(s.text) };
      }),
    [update],
  );
  const keepText = useCallback(() => update((s) => ({ ...s, pendingSwitchLoss: null })), [update]);

  // A restored file is read again, which resets the modes and losses.
  useEffect(() => {
    const restored = (e: Event) => {
      if ((e as CustomEvent<{ path?: string }>).detail?.path !== path) return;
      cancelTimer();
      update(() => UNLOADED);
      void client.resetQueries({ queryKey: workspaceKeys.file(space, path), exact: true });
    };
    window.addEventListener(PAGE_EVENTS.workspaceFileRestored, restored);
    return () => window.removeEventListener(PAGE_EVENTS.workspaceFileRestored, restored);
  }, [client, path, space, update]);

  // The closing save, unless the user discarded the tab's changes or the space changed.
  const discarded = useRef(false);
  useEffect(() => {
    discarded.current = false;
    const heard = (e: Event) => {
      const detail = (e as CustomEvent<TabDiscardedDetail>).detail;
      if (detail?.id === tabId || detail?.entityId === path) discarded.current = true;
    };
    window.addEventListener(TAB_DISCARDED_EVENT, heard);
    const openedIn = space;
    return () => {
      window.removeEventListener(TAB_DISCARDED_EVENT, heard);
      cancelTimer();
      const s = latest.current;
      if (s.loadedPath === null || s.text === s.savedText) return;
      markDirty(tabId, false);
      if (discarded.current || !openedIn || useSpaceStore.getState().orgId !== openedIn) return;
      const loadedPath = s.loadedPath;
      void (running.current ?? Promise.resolve()).then(() => {
        const savedText = written.current?.path === loadedPath ? written.current.text : s.savedText;
        if (savedText === s.text) return;
        return closingSave({ path: loadedPath, space: openedIn, text: s.text, savedText, crlf: s.crlf, client });
      });
    };
  }, [path, tabId, space, client]);

  return { file, state, edit, editRichBody, saveNow, toText, toRich, keepText };
}
