// Texts extracted from workspace files the assistant read (a document's units
// with their note, for instance), kept for five minutes per space and path,
// at most six at once (the oldest dropped first), and emptied when the space
// changes. Extracted texts are large, so only the latest few are kept.
import { useSpaceStore } from "../../stores/spaceStore";
import { TtlCache } from "./ttlCache";

export const WORKSPACE_TEXT_TTL_MS = 300_000;
export const WORKSPACE_TEXT_ENTRIES = 6;

const texts = new TtlCache<string, unknown>(WORKSPACE_TEXT_TTL_MS, WORKSPACE_TEXT_ENTRIES);
const keyOf = (space: string, path: string) => JSON.stringify([space, path]);

/** The kept extraction of the file, else the extractor's (each caller keeps one kind of value per path). */
export function cachedWorkspaceText<T = string>(space: string, path: string, extract: () => Promise<T>): Promise<T> {
  return texts.getOrLoad(keyOf(space, path), extract) as Promise<T>;
}

export function clearWorkspaceTexts(): void {
  texts.clear();
}

useSpaceStore.subscribe((state, previous) => {
  if (state.orgId !== previous.orgId) clearWorkspaceTexts();
});
