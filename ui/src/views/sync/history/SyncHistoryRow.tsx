// One sync run in the panel's "Recent": what it did and when; a run that
// brought rows or made a commit unfolds to what came in and went out, the
// commit's rows read once.
import { useState } from "react";

import { gitSyncCommitChanges, type ChangeRow, type SyncLogRow } from "../../../foundation/native";
import { formatDateTime } from "../../../foundation/data/conventions/ago";
import { ONLY_BOOKKEEPING } from "../syncTexts";
import { runEntryOf } from "./runEntry";

const ROWS_SHOWN = 40;

const KIND_WORDS: Record<string, string> = { A: "added", U: "changed", M: "changed", D: "removed", R: "removed", C: "conflict" };

function badgeTone(kind: string): string {
  if (kind === "A") return "added";
  if (kind === "D" || kind === "R") return "removed";
  if (kind === "C") return "conflict";
  return "changed";
}

function ChangeRows({ title, rows }: { title: string; rows: ChangeRow[] }) {
  if (rows.length === 0) return null;
  const more = rows.length - ROWS_SHOWN;
  return (
    <div className="sync-changes">
      <h4>{title}</h4>
      <ul>
        {rows.slice(0, ROWS_SHOWN).map((r, i) => (
          <li key={`${r.table}:${r.id}:${i}`}>
            <span className={`sync-badge ${badgeTone(r.kind)}`} title={KIND_WORDS[r.kind] ?? r.kind}>
              {r.kind}
            </span>
            <span className="sync-change-title">{r.title}</span>
            <span className="muted">{r.noun}</span>
          </li>
        ))}
      </ul>
      {more > 0 && <p className="muted">and {more} more</p>}
    </div>
  );
}

export function SyncHistoryRow({ space, row }: { space: string; row: SyncLogRow }) {
  const entry = runEntryOf(row);
  const [open, setOpen] = useState(false);
  const [outgoing, setOutgoing] = useState<ChangeRow[] | null>(null);
  const [reading, setReading] = useState(false);
  const unfolds = entry.incoming.length > 0 || entry.commit !== null;

  function toggle() {
    if (!open && entry.commit && outgoing === null && !reading) {
      setReading(true);
      gitSyncCommitChanges(space, entry.commit)
        .then(
          (list) => setOutgoing(Array.isArray(list?.rows) ? list.rows : []),
          () => setOutgoing([]),
        )
        .finally(() => setReading(false));
    }
    setOpen(!open);
  }

  const parts = (
    <>
      <span className={entry.verb === "failed" || entry.verb.endsWith("not sent") ? "sync-run-text failed" : "sync-run-text"}>
        <strong>{entry.verb}</strong>: {entry.text}
      </span>
      <span className="sync-run-when">{formatDateTime(row.created_at)}</span>
    </>
  );
  if (!unfolds)
    return (
      <li className="sync-run">
        <div className="sync-run-line">{parts}</div>
      </li>
    );
  const went = outgoing ?? [];
  return (
    <li className="sync-run">
      <button className="sync-run-line" aria-expanded={open} onClick={toggle}>
        {parts}
      </button>
      {open && (
        <div className="sync-run-detail">
          <ChangeRows title="Came in" rows={entry.incoming} />
          <ChangeRows title="Went out" rows={went} />
          {reading && <p className="muted">Reading</p>}
          {!reading && entry.incoming.length === 0 && went.length === 0 && <p className="muted">{ONLY_BOOKKEEPING}</p>}
        </div>
      )}
    </li>
  );
}
