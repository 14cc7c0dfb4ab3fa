// Links opened from outside: the first of a batch that parses as an
// invitation opens the space switcher on its join dialog, filled in. The
// batch is then emptied, so the same link is not offered twice.
import { useJoinLinkStore } from "../../foundation/stores/joinLinkStore";
import { parseInvitationLink } from "../../invitations";
import { useSwitcherStore } from "../spaces";

function offer(links: readonly string[]): void {
  const link = links.find((l) => parseInvitationLink(l) !== null);
  if (!link) return;
  useJoinLinkStore.getState().setLinks([]);
  useSwitcherStore.getState().openSwitcher({ kind: "join", link });
}

/** Installed with the frame; answers the clean-up. */
export function followInvitationLinks(): () => void {
  offer(useJoinLinkStore.getState().links);
  return useJoinLinkStore.subscribe((state) => offer(state.links));
}
