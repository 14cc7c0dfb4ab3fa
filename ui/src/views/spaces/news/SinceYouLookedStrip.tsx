// "Since you last looked": what teammates did in the current team space since
// the user last marked the news as read (a week back at first), read again
// every minute. Nothing shows in Personal, without news, or when the read fails.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";

import { nowIso } from "../../../foundation/data";
import { syncNews } from "../../../foundation/native";
import { readText, STORAGE_KEYS, writeText } from "../../../foundation/shell";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { memberNames, spaceKeys } from "../spaceQueries";
import { NEWS_TEXTS } from "../spaceTexts";
import { buildNewsLines, NEWS_LINES_SHOWN } from "./newsLines";
import "../spaces.css";

export const NEWS_REFRESH_MS = 60_000;
const DEFAULT_LOOK_BACK_MS = 7 * 24 * 60 * 60 * 1000;

function lastLook(userId: string, spaceId: string): string {
  return readText(STORAGE_KEYS.looked(userId, spaceId)) || new Date(Date.now() - DEFAULT_LOOK_BACK_MS).toISOString();
}

function NewsStrip({ spaceId, userId }: { spaceId: string; userId: string }) {
  const [since, setSince] = useState(() => lastLook(userId, spaceId));
  const news = useQuery({
    queryKey: spaceKeys.news(spaceId, userId, since),
    queryFn: async () => {
      const [found, names] = await Promise.all([syncNews(spaceId, since), memberNames(spaceId)]);
      return buildNewsLines(found, userId, names);
    },
    refetchInterval: NEWS_REFRESH_MS,
    retry: false,
  });
  const lines = news.data ?? [];
  if (lines.length === 0) return null;
  const markRead = () => {
    const now = nowIso();
    writeText(STORAGE_KEYS.looked(userId, spaceId), now);
    setSince(now);
  };
  const hidden = lines.length - NEWS_LINES_SHOWN;
  return (
    <section className="news-strip" aria-label={NEWS_TEXTS.heading}>
      <div className="news-strip-head">
        <h3>{NEWS_TEXTS.heading}</h3>
        <button className="button news-strip-read" onClick={markRead}>
          {NEWS_TEXTS.markRead}
        </button>
      </div>
      <ul>
        {lines.slice(0, NEWS_LINES_SHOWN).map((line, i) => (
          <li key={i}>{line}</li>
        ))}
      </ul>
      {hidden > 0 && <p className="news-strip-more muted">{NEWS_TEXTS.more(hidden)}</p>}
    </section>
  );
}

export function SinceYouLookedStrip() {
  const spaceId = useSpaceStore((s) => s.orgId);
  const userId = useSpaceStore((s) => s.currentUserId);
  const team = useSpaceStore((s) => s.spaceKind === "team");
  if (!team || !userId || !spaceId) return null;
  // Keyed by the space, so a switch starts from that space's own last look.
  return <NewsStrip key={`${userId}:${spaceId}`} spaceId={spaceId} userId={userId} />;
}
