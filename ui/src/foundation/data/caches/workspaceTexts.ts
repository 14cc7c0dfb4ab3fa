// Texts extracted from workspace files the assistant read, kept for five
// minutes per space and path, and emptied when the space changes.
import { useSpaceStore } from "../../stores/spaceStore";
import { TtlCache } from "./ttlCache";

const texts = new TtlCache<string, string>(300_000);
const keyOf = (space: string, path: string) => JSON.stringify([space, path]);

export function cachedWorkspaceText(space: string, path: string, extract: () => Promise<string>): Promise<string> {
  return texts.getOrLoad(keyOf(space, path), extract);
}

export function clearWorkspaceTexts(): void {
  texts.clear();
}

useSpaceStore.subscribe((state, previous) => {
  if (state.orgId !== previous.orgId) clearWorkspaceTexts();
});
