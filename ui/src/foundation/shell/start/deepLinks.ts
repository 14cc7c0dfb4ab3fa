// The links the application was opened with, and those that arrive later,
// kept for the joining views.
import { deepLinkGetCurrent, EVENTS, subscribe } from "../../native";
import { useJoinLinkStore } from "../../stores/joinLinkStore";

function keepLinks(links: unknown): void {
  if (!Array.isArray(links)) return;
  const kept = links.filter((l): l is string => typeof l === "string");
  if (kept.length > 0) useJoinLinkStore.getState().setLinks(kept);
}

/** Reads the current links and listens for new ones; answers the clean-up. */
export function followDeepLinks(): () => void {
  deepLinkGetCurrent().then(keepLinks, (e) => console.warn("Could not read the link Zelt was opened with", e));
  return subscribe<string[]>(EVENTS.deepLink, (e) => keepLinks(e.payload));
}
