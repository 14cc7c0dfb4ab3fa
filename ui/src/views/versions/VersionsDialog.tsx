// The earlier versions of a record or a workspace file: the list, what
// choosing one would change against the current text, and bringing it back.
// Escape, a click outside or "Close" closes it; a restore refreshes the
// caller and closes it.
import { useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";

import { errorText } from "../../foundation/native";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import {
  describeVersion,
  diffChanges,
  diffLines,
  listVersions,
  restoreVersion,
  textLines,
  versionContent,
  type DiffLine,
  type VersionEntry,
  type VersionTarget,
} from "../../versions";
import { ConfirmButton } from "../common/ConfirmButton";
import { modalLayerCount, openModalLayer } from "../common/modalLayers";
import { comparedText } from "./versionText";
import { VERSIONS_TEXTS as T, versionSize } from "./versionsTexts";
import "./versions.css";

export interface VersionsDialogProps {
  target: VersionTarget;
  /** What the versions are of, for the heading. */
  title: string;
  /** A record's JSON text field that is compared; "content" unless told. */
  field?: string;
  /** The text as it is now; without one a version's text is shown alone. */
  currentText?: string | null;
  onRestored?: () => void;
  onClose: () => void;
}

type Listing = { state: "loading" } | { state: "failed"; error: string } | { state: "listed"; versions: VersionEntry[] };
type Shown = { state: "loading" } | { state: "failed"; error: string } | { state: "read"; text: string };

const keyOf = (v: VersionEntry) => `${v.source}:${v.id}`;

function DiffView({ lines }: { lines: readonly DiffLine[] }) {
  return (
    <div className="versions-diff" role="list">
      {lines.map((line, i) => (
        <div key={i} role="listitem" className={`versions-line ${line.mark === "+" ? "added" : line.mark === "-" ? "removed" : ""}`}>
          <span className="versions-mark">{line.mark}</span>
          <span className="versions-text">{line.text || " "}</span>
        </div>
      ))}
    </div>
  );
}

function VersionPreview({ shown, currentText }: { shown: Shown; currentText?: string | null }) {
  if (shown.state === "loading") return <p className="muted">{T.loading}</p>;
  if (shown.state === "failed") return <p className="versions-error">{shown.error}</p>;
  if (currentText === undefined || currentText === null) {
    return <DiffView lines={textLines(shown.text).map((text) => ({ mark: " ", text }))} />;
  }
  const diff = diffLines(currentText, shown.text);
  if (!diffChanges(diff)) return <p className="muted">{T.same}</p>;
  return (
    <>
      <p className="muted versions-legend">{T.legend}</p>
      <DiffView lines={diff} />
    </>
  );
}

export function VersionsDialog({ target, title, field = "content", currentText, onRestored, onClose }: VersionsDialogProps) {
  const space = useSpaceStore((s) => s.orgId);
  const [listing, setListing] = useState<Listing>({ state: "loading" });
  const [chosen, setChosen] = useState<VersionEntry | null>(null);
  const [shown, setShown] = useState<Shown>({ state: "loading" });
  const [restoring, setRestoring] = useState(false);
  const [restoreError, setRestoreError] = useState<string | null>(null);
  // Only the answer for the version chosen last is shown.
  const latestChoice = useRef(0);
  const targetKey = JSON.stringify(target);

  useEffect(() => {
    let live = true;
    listVersions(space, target).then(
      (versions) => live && setListing({ state: "listed", versions }),
      (e: unknown) => live && setListing({ state: "failed", error: errorText(e) }),
    );
    return () => {
      live = false;
    };
    // The target is compared by its text: callers pass a fresh object each render.
  }, [space, targetKey]);

  useEffect(() => {
    const close = openModalLayer();
    const depth = modalLayerCount();
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || modalLayerCount() > depth) return;
      e.preventDefault();
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      close();
    };
  }, [onClose]);

  const choose = useCallback(
    (version: VersionEntry) => {
      const ticket = ++latestChoice.current;
      setChosen(version);
      setShown({ state: "loading" });
      setRestoreError(null);
      versionContent(space, target, version).then(
        (content) => ticket === latestChoice.current && setShown({ state: "read", text: comparedText(target, content, field) }),
        (e: unknown) => ticket === latestChoice.current && setShown({ state: "failed", error: errorText(e) }),
      );
    },
    [space, targetKey, field],
  );

  const restore = async () => {
    if (!chosen) return;
    setRestoring(true);
    setRestoreError(null);
    try {
      await restoreVersion(space, target, chosen);
      onRestored?.();
      onClose();
    } catch (e) {
      setRestoreError(errorText(e));
      setRestoring(false);
    }
  };

  const heading = T.title(title);
  return createPortal(
    <div className="versions-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="versions-dialog" role="dialog" aria-modal="true" aria-label={heading}>
        <header className="versions-header">
          <h2>{heading}</h2>
          <button className="button" onClick={onClose}>
            {T.close}
          </button>
        </header>
        <div className="versions-body">
          <div className="versions-list" aria-label="Earlier versions">
            {listing.state === "loading" && <p className="muted">{T.loading}</p>}
            {listing.state === "failed" && <p className="versions-error">{listing.error}</p>}
            {listing.state === "listed" && listing.versions.length === 0 && <p className="muted">{T.none}</p>}
            {listing.state === "listed" &&
              listing.versions.map((v) => (
                <button
                  key={keyOf(v)}
                  className={`versions-entry${chosen && keyOf(chosen) === keyOf(v) ? " chosen" : ""}`}
                  aria-pressed={chosen !== null && keyOf(chosen) === keyOf(v)}
                  onClick={() => choose(v)}
                >
                  <span className="versions-who">{describeVersion(v)}</span>
                  <span className="versions-where">
                    {v.source === "sync" ? T.synced : T.local}
                    {versionSize(v.size)}
                  </span>
                </button>
              ))}
          </div>
          <div className="versions-preview">
            {chosen ? (
              <>
                <div className="versions-preview-body">
                  <VersionPreview shown={shown} currentText={currentText} />
                </div>
                <footer className="versions-actions">
                  {restoreError && <p className="versions-error">{restoreError}</p>}
                  <ConfirmButton
                    className="button primary"
                    question={T.restoreQuestion(describeVersion(chosen))}
                    confirmLabel={T.restoreConfirm}
                    disabled={restoring || shown.state !== "read"}
                    onConfirm={restore}
                  >
                    {restoring ? T.restoring : T.restore}
                  </ConfirmButton>
                </footer>
              </>
            ) : (
              <p className="muted versions-pick">{T.pick}</p>
            )}
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}
