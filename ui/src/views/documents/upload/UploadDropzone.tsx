// The upload tab's first view: the hint, the drop tile and the photo tile, and
// the biggest gaps of the space's machine. One file at a time: a drop while
// one is saving is ignored, and an outcome that arrives after the user
// switched spaces is dropped.
import { useRef, useState, type DragEvent, type KeyboardEvent } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import type { IntakeOutcome } from "../../../knowledge/intake";
import { turnIntoDocumentTab } from "../shared/documentTabs";
import { refreshDocumentLists } from "../shared/queries";
import { UPLOAD_TEXTS } from "../shared/texts";
import { ACCEPT_ATTRIBUTE, isAcceptedName } from "./acceptedFiles";
import { GapsCard } from "./GapsCard";
import { takeDroppedFile } from "./takeDroppedFile";

export const ELSEWHERE_TOAST_MS = 12_000;

function showOutcome(outcome: IntakeOutcome, tabId: string, space: string): void {
  switch (outcome.kind) {
    case "known":
      toast.error(UPLOAD_TEXTS.known(outcome.name));
      return;
    case "elsewhere":
      toast(UPLOAD_TEXTS.elsewhere(outcome.machine, outcome.name), {
        description: UPLOAD_TEXTS.elsewhereHint,
        duration: ELSEWHERE_TOAST_MS,
        action: { label: UPLOAD_TEXTS.pullNow, onClick: () => void useSyncStore.getState().runCycle(space, "pull") },
      });
      return;
    case "added":
      refreshDocumentLists();
      turnIntoDocumentTab(tabId, outcome.documentId, outcome.name);
  }
}

const UploadIcon = () => (
  <svg width="30" height="30" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
    <path d="M14 3v5h5M12 17v-6M9.5 13.5 12 11l2.5 2.5" />
  </svg>
);

const PhotoIcon = () => (
  <svg width="30" height="30" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    <rect x="3" y="6" width="14" height="12" rx="2" />
    <path d="M7 6V5a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2h-2" />
    <circle cx="8" cy="11" r="1.5" />
    <path d="m3 16 4-3 3 2 3-3 4 4" />
  </svg>
);

export function UploadDropzone({ tabId, onPhotos }: { tabId: string; onPhotos: () => void }) {
  const [over, setOver] = useState(false);
  const [saving, setSaving] = useState(false);
  const busy = useRef(false);
  const picker = useRef<HTMLInputElement>(null);

  async function take(files: readonly File[]) {
    if (busy.current || files.length === 0) return;
    if (files.length > 1) return void toast.error(UPLOAD_TEXTS.oneAtATime);
    const [file] = files;
    if (!isAcceptedName(file.name)) return void toast.error(UPLOAD_TEXTS.unsupported);
    const { orgId, currentUserId } = useSpaceStore.getState();
    busy.current = true;
    setSaving(true);
    try {
      const outcome = await takeDroppedFile(file, { orgId, userId: currentUserId || null });
      if (useSpaceStore.getState().orgId === orgId) showOutcome(outcome, tabId, orgId);
    } catch (e) {
      if (useSpaceStore.getState().orgId === orgId) toast.error(UPLOAD_TEXTS.saveFailed(errorText(e)));
    } finally {
      busy.current = false;
      setSaving(false);
    }
  }

  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setOver(false);
    void take([...(e.dataTransfer?.files ?? [])]);
  };
  const onDragOver = (e: DragEvent) => {
    e.preventDefault();
    if (!busy.current) setOver(true);
  };
  const pick = () => {
    if (!busy.current) picker.current?.click();
  };
  const onKey = (e: KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      pick();
    }
  };

  return (
    <div className="upload-view">
      <div className="upload-hint">
        <p className="upload-hint-title">{UPLOAD_TEXTS.hintTitle}</p>
        <p className="upload-hint-body">{UPLOAD_TEXTS.hintBody}</p>
      </div>
      <div className="upload-tiles">
        <div
          className={`upload-tile drop-tile${over ? " over" : ""}${saving ? " saving" : ""}`}
          role="button"
          tabIndex={0}
          aria-busy={saving}
          aria-label={UPLOAD_TEXTS.dropTitle}
          onClick={pick}
          onKeyDown={onKey}
          onDragOver={onDragOver}
          onDragEnter={onDragOver}
          onDragLeave={() => setOver(false)}
          onDrop={onDrop}
        >
          <span className="upload-tile-icon">
            <UploadIcon />
          </span>
          {saving ? (
            <p className="upload-tile-title">{UPLOAD_TEXTS.saving}</p>
          ) : (
            <>
              <p className="upload-tile-title">{UPLOAD_TEXTS.dropTitle}</p>
              <p className="upload-tile-body">{UPLOAD_TEXTS.dropBody}</p>
              <p className="upload-tile-types">{UPLOAD_TEXTS.dropExtensions}</p>
            </>
          )}
          <input
            ref={picker}
            type="file"
            accept={ACCEPT_ATTRIBUTE}
            hidden
            data-testid="upload-picker"
            onChange={(e) => {
              const files = [...(e.target.files ?? [])];
              e.target.value = "";
              void take(files);
            }}
          />
        </div>
        <button type="button" className="upload-tile photo-tile" onClick={onPhotos}>
          <span className="upload-tile-icon">
            <PhotoIcon />
          </span>
          <p className="upload-tile-title">{UPLOAD_TEXTS.photoTitle}</p>
          <p className="upload-tile-body">{UPLOAD_TEXTS.photoBody}</p>
          <p className="upload-tile-types">{UPLOAD_TEXTS.photoExtensions}</p>
        </button>
      </div>
      <GapsCard />
    </div>
  );
}
