// A case's tab, and telling the case lists and tabs that a case changed.
import { queryClient } from "../../../foundation/data";
import { useTabStore } from "../../../foundation/stores/tabStore";

export const TAB_TITLE_LIMIT = 40;

export const caseTabId = (id: string): string => `investigation-${id}`;

/** The title a case's tab shows: cut to 40 characters, with "..." at the cut. */
export const caseTabTitle = (title: string): string =>
  title.length > TAB_TITLE_LIMIT ? `${title.slice(0, TAB_TITLE_LIMIT).trimEnd()}...` : title;

export function openCaseTab(id: string, title: string): void {
  useTabStore.getState().openTab({ id: caseTabId(id), type: "investigation", entityId: id, title: caseTabTitle(title) });
}

/** The case lists and tabs read the cases again. */
export function caseChanged(): void {
  void queryClient.invalidateQueries({ queryKey: ["investigations"] });
}
