// The links the application was opened with, and those that arrive later,
// kept for the joining views.
import { deepLinkGetCurrent, EVENTS, subscribe } from "../../native";
import { useJoinLinkStore } from "../../stores/joinLinkStore";

function keepLatest(links: unknown): void {
  if (!Array.isArray(links)) return;
  const last = links.filter((l): l is string => typeof l === "string").at(-1);
  if (last) useJoinLinkStore.getState().setLink(last);
}

/** Reads the current links and listens for new ones; answers the clean-up. */
export function followDeepLinks(): () => void {
  deepLinkGetCurrent().then(keepLatest, (e) => console.warn("Could not read the link Zelt was opened with", e));
  return subscribe<string[]>(EVENTS.deepLink, (e) => keepLatest(e.payload));
}
