// A user message's text with the titles it mentioned marked.
import type { ReactNode } from "react";

export function withMentionHighlights(text: string, titles: readonly string[] | undefined): ReactNode[] {
  const marks = [...new Set((titles ?? []).filter((t) => t.trim() !== "").map((t) => `@${t}`))].sort((a, b) => b.length - a.length);
  if (marks.length === 0) return [text];
  const out: ReactNode[] = [];
  let rest = text;
  let key = 0;
  while (rest !== "") {
    let best = -1;
    let mark = "";
    for (const m of marks) {
      const at = rest.indexOf(m);
      if (at >= 0 && (best < 0 || at < best)) {
        best = at;
        mark = m;
      }
    }
    if (best < 0) {
      out.push(rest);
      break;
    }
    if (best > 0) out.push(rest.slice(0, best));
    out.push(
      <mark key={key++} className="chat-mention">
        {mark}
      </mark>,
    );
    rest = rest.slice(best + mark.length);
  }
  return out;
}
