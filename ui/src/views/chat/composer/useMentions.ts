// The composer's mention search: 150 ms after the "@" word changes it asks
// the three sources, and only the answer to the newest word is shown.
import { useEffect, useRef, useState } from "react";

import type { Mention } from "../../../foundation/stores/chatInputStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { searchMentions } from "./mentions/mentionSearch";
import type { MentionQuery } from "./mentions/mentionText";

export const MENTION_DELAY_MS = 150;

export interface MentionSearch {
  query: MentionQuery | null;
  found: Mention[];
  searching: boolean;
  active: number;
  setActive: (index: number) => void;
  /** Closes the list until the "@" word changes. */
  close: () => void;
}

export function useMentions(query: MentionQuery | null): MentionSearch {
  const space = useSpaceStore((s) => s.orgId);
  const [found, setFound] = useState<Mention[]>([]);
  const [searching, setSearching] = useState(false);
  const [active, setActive] = useState(0);
  const [closedAt, setClosedAt] = useState<string | null>(null);
  const asked = useRef(0);
  const word = query ? `${query.start}:${query.query}` : null;

  useEffect(() => {
    const generation = ++asked.current;
    setActive(0);
    if (!query || !space) {
      setFound([]);
      setSearching(false);
      return;
    }
    setSearching(true);
    const timer = setTimeout(() => {
      void searchMentions(query.query, space).then((hits) => {
        if (asked.current !== generation) return;
        setFound(hits);
        setSearching(false);
      });
    }, MENTION_DELAY_MS);
    return () => clearTimeout(timer);
    // The word, not the object, decides a new search.
  }, [word, space]);

  const open = query !== null && closedAt !== word;
  return {
    query: open ? query : null,
    found: open ? found : [],
    searching: open && searching,
    active,
    setActive,
    close: () => setClosedAt(word),
  };
}
