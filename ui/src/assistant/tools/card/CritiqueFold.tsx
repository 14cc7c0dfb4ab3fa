// The critique's report, folded under its tool message until asked for.
import { useState } from "react";

import { MarkdownContent } from "../../../markdown";

/** The answer's report, else its digest without the digest's "Critique of …" line. */
export function critiqueText(data: unknown): string {
  if (data === null || typeof data !== "object") return "";
  const answer = data as Record<string, unknown>;
  if (typeof answer.report === "string" && answer.report.trim() !== "") return answer.report;
  if (typeof answer.api_digest !== "string") return "";
  const newline = answer.api_digest.indexOf("\n");
  return newline < 0 ? "" : answer.api_digest.slice(newline + 1);
}

export function CritiqueFold({ data }: { data: unknown }) {
  const [open, setOpen] = useState(false);
  const text = critiqueText(data);
  if (!text.trim()) return null;
  return (
    <div className="tool-card-fold">
      <button type="button" className="tool-card-fold-toggle" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        {open ? "Hide the critique" : "Show the critique"}
      </button>
      {open && (
        <div className="tool-card-fold-body">
          <MarkdownContent content={text} />
        </div>
      )}
    </div>
  );
}
