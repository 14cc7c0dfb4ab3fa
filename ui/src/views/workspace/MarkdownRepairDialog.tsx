// "Check markdown files": looks through the workspace's notes for damage an
// earlier save left, lists each damaged file with what its repair fixes and
// the changes it would make, and repairs one file at a time. Closing stops
// the check; the keyboard stays inside while it is open.
import { useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";

import { failureMessage } from "../../foundation/data";
import type { DamagedMarkdown } from "../../explorer/markdownCheck/checkMarkdownFile";
import { findDamagedMarkdown } from "../../explorer/markdownCheck/findDamagedMarkdown";
import { repairMarkdownFile } from "../../explorer/markdownCheck/repairMarkdownFile";
import { shortDiff } from "../../explorer/markdownCheck/shortDiff";
import { joinPhrases } from "../../markdown/repair/fixPhrases";
import { modalLayerCount, openModalLayer } from "../common/modalLayers";
import { useDialogFocus } from "../common/useDialogFocus";
import { formatDateTime } from "../../foundation/data/conventions/ago";
import { REPAIR_TEXTS } from "./workspaceTexts";

type Check =
  | { state: "looking" }
  | { state: "checking"; done: number; total: number }
  | { state: "failed"; message: string }
  | { state: "done"; damaged: DamagedMarkdown[] };

function ChangesView({ damaged }: { damaged: DamagedMarkdown }) {
  const lines = shortDiff(damaged.current, damaged.repaired);
  return (
    <div className="ws-diff" role="list">
      {lines.map((line, i) => (
        <div key={i} role="listitem" className={line.mark === "+" ? "ws-diff-line added" : line.mark === "-" ? "ws-diff-line removed" : "ws-diff-line"}>
          <span className="ws-diff-mark">{line.mark === " " || line.mark === "…" ? "" : line.mark}</span>
          <span className="ws-diff-text">{line.mark === "…" ? "…" : line.text || " "}</span>
        </div>
      ))}
    </div>
  );
}

interface DamagedRowProps {
  damaged: DamagedMarkdown;
  repaired: boolean;
  repairing: boolean;
  busy: boolean;
  onRepair: () => void;
}

function DamagedRow({ damaged, repaired, repairing, busy, onRepair }: DamagedRowProps) {
  const [showing, setShowing] = useState(false);
  const when = damaged.version ? formatDateTime(damaged.version.time) || null : null;
  return (
    <li className="ws-damaged">
      <div className="ws-damaged-head">
        <div className="ws-damaged-text">
          <span className="ws-damaged-path">{damaged.path}</span>
          <span className="ws-damaged-fixes">{REPAIR_TEXTS.fixes(joinPhrases(damaged.fixed), when)}</span>
        </div>
        <div className="ws-damaged-actions">
          <button
            type="button"
            className="ws-button"
            aria-expanded={showing}
            aria-label={showing ? REPAIR_TEXTS.hideLabel(damaged.path) : REPAIR_TEXTS.showLabel(damaged.path)}
            onClick={() => setShowing((s) => !s)}
          >
            {showing ? REPAIR_TEXTS.hideChanges : REPAIR_TEXTS.showChanges}
          </button>
          <button
            type="button"
            className="ws-button primary"
            aria-label={repaired ? REPAIR_TEXTS.repairedLabel(damaged.path) : REPAIR_TEXTS.repairLabel(damaged.path)}
            disabled={repaired || busy}
            onClick={onRepair}
          >
            {repaired ? REPAIR_TEXTS.repaired : repairing ? REPAIR_TEXTS.repairing : REPAIR_TEXTS.repair}
          </button>
        </div>
      </div>
      {showing && <ChangesView damaged={damaged} />}
    </li>
  );
}

function CheckBody({ check, space }: { check: Check; space: string }) {
  const [repairing, setRepairing] = useState<string | null>(null);
  const [repaired, setRepaired] = useState<ReadonlySet<string>>(new Set());
  if (check.state === "looking") return <p className="ws-repair-status">{REPAIR_TEXTS.looking}</p>;
  if (check.state === "checking")
    return (
      <div className="ws-repair-status" role="status">
        <p>{REPAIR_TEXTS.checked(check.done, check.total)}</p>
        <progress max={Math.max(1, check.total)} value={check.done} />
      </div>
    );
  if (check.state === "failed") return <p className="ws-repair-status failed">{REPAIR_TEXTS.failed(check.message)}</p>;
  if (check.damaged.length === 0) return <p className="ws-repair-status">{REPAIR_TEXTS.none}</p>;

  const repair = async (damaged: DamagedMarkdown) => {
    // One repair at a time.
    if (repairing !== null) return;
    setRepairing(damaged.path);
    try {
      if ((await repairMarkdownFile(damaged, space)) === "repaired") setRepaired((done) => new Set(done).add(damaged.path));
    } finally {
      setRepairing(null);
    }
  };
  return (
    <ul className="ws-damaged-list">
      {check.damaged.map((damaged) => (
        <DamagedRow
          key={damaged.path}
          damaged={damaged}
          repaired={repaired.has(damaged.path)}
          repairing={repairing === damaged.path}
          busy={repairing !== null}
          onRepair={() => void repair(damaged)}
        />
      ))}
    </ul>
  );
}

export function MarkdownRepairDialog({ space, onClose }: { space: string; onClose: () => void }) {
  const [check, setCheck] = useState<Check>({ state: "looking" });
  const box = useRef<HTMLDivElement>(null);
  useDialogFocus(box);

  useEffect(() => {
    const stop = new AbortController();
    findDamagedMarkdown(space, {
      signal: stop.signal,
      onProgress: (done, total) => !stop.signal.aborted && setCheck({ state: "checking", done, total }),
    }).then(
      (damaged) => !stop.signal.aborted && setCheck({ state: "done", damaged }),
      (e: unknown) => !stop.signal.aborted && setCheck({ state: "failed", message: failureMessage(e) }),
    );
    return () => stop.abort();
  }, [space]);

  useEffect(() => {
    const close = openModalLayer();
    const depth = modalLayerCount();
    const onKey = (e: KeyboardEvent) => {
      // A question opened over this dialog takes Escape first.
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

  return createPortal(
    <div className="ws-repair-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="ws-repair-dialog" role="dialog" aria-modal="true" aria-labelledby="ws-repair-title" ref={box} tabIndex={-1}>
        <h2 id="ws-repair-title" className="ws-repair-title">
          {REPAIR_TEXTS.title}
        </h2>
        <p className="ws-repair-intro">{REPAIR_TEXTS.intro}</p>
        <div className="ws-repair-body">
          <CheckBody check={check} space={space} />
        </div>
        <div className="ws-repair-footer">
          <button type="button" className="button" onClick={onClose}>
            {REPAIR_TEXTS.close}
          </button>
        </div>
      </div>
    </div>,
    document.body,
  );
}
