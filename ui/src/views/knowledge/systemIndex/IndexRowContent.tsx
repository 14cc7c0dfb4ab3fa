// One index row's text: its "## " sections as pins that automatic merges keep
// verbatim, the text itself, and a person's edit of the stored text (pins of
// headings the edit removed are dropped).
import { useState } from "react";

import { errorText } from "../../../foundation/native";
import { coverageForPeople, saveIndexRowEdit, setRowPins, splitMdSections, type PresentedIndexRow } from "../../../knowledge/index";
import { samePinnedHeading } from "../../../knowledge/index/sections";
import { MarkdownContent } from "../../../markdown";
import { INDEX_VIEW_TEXTS as T } from "./indexTexts";

export interface IndexRowContentProps {
  row: PresentedIndexRow;
  space: string;
  title: string;
  /** After a pin or an edit was stored. */
  onChanged: () => Promise<unknown> | void;
}

const headingsOf = (text: string): string[] =>
  splitMdSections(text)
    .map((s) => s.heading)
    .filter((h): h is string => h !== null && h !== "");

export function IndexRowContent({ row, space, title, onChanged }: IndexRowContentProps) {
  const [draft, setDraft] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const headings = headingsOf(row.content_md);

  async function run(work: () => Promise<unknown>, after?: () => void) {
    setBusy(true);
    setError(null);
    try {
      await work();
      await onChanged();
      after?.();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  }

  const toggle = (heading: string) => {
    const pinned = samePinnedHeading(heading, row.pinned_sections);
    const next = pinned ? row.pinned_sections.filter((p) => p.trim().toLowerCase() !== heading.toLowerCase()) : [...row.pinned_sections, heading];
    void run(() => setRowPins(row.id, next));
  };

  const save = () =>
    draft !== null &&
    void run(
      () => saveIndexRowEdit({ id: row.id, orgId: space, contentMd: draft, pinnedSections: row.pinned_sections }),
      () => setDraft(null),
    );

  return (
    <div className="index-row-content">
      {headings.length > 0 && draft === null && (
        <div className="index-pins">
          <span className="index-pins-label" title={T.pinTip}>
            {T.pin}
          </span>
          {headings.map((h) => {
            const pinned = samePinnedHeading(h, row.pinned_sections);
            return (
              <button
                key={h}
                type="button"
                className={`index-pin${pinned ? " pinned" : ""}`}
                aria-pressed={pinned}
                title={pinned ? T.pinnedTip : T.unpinnedTip}
                disabled={busy}
                onClick={() => toggle(h)}
              >
                {h}
              </button>
            );
          })}
        </div>
      )}
      {error && <p className="index-error">{error}</p>}
      {draft === null ? (
        <>
          {row.content_md.trim() === "" ? <p className="muted">{T.noContent}</p> : <MarkdownContent className="index-markdown" content={coverageForPeople(row.content_md)} />}
          <div className="index-row-actions">
            <button type="button" className="index-button" onClick={() => setDraft(row.stored_md)}>
              {T.edit}
            </button>
          </div>
        </>
      ) : (
        <div className="index-edit" onKeyDown={(e) => e.key === "Escape" && (e.stopPropagation(), setDraft(null))}>
          <textarea
            aria-label={T.editLabel(title)}
            value={draft}
            rows={Math.min(28, Math.max(8, draft.split("\n").length + 1))}
            onChange={(e) => setDraft(e.target.value)}
            autoFocus
          />
          <div className="index-row-actions">
            <button type="button" className="index-button primary" disabled={busy} onClick={save}>
              {busy ? T.saving : T.save}
            </button>
            <button type="button" className="index-button" disabled={busy} onClick={() => setDraft(null)}>
              {T.cancel}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
