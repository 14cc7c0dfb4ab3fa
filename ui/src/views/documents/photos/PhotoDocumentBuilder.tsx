// The photo document builder, in the upload tab: photos picked in batches are
// staged as upright page images, ordered, turned and rearranged by hand, then
// made into one PDF document. Leaving without making it removes what was staged.
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";

import { convertFileSrc, errorText, openDialog } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { turnIntoDocumentTab } from "../shared/documentTabs";
import { refreshDocumentLists } from "../shared/queries";
import { PHOTO_TEXTS } from "../shared/texts";
import { createPhotoDocument } from "./createPhotoDocument";
import { PhotoGrid } from "./PhotoGrid";
import { MAX_PHOTOS, orderBatch, PHOTO_EXTENSIONS, roomFor, type PhotoPage } from "./photoPages";
import { newStagingFolder, removeStagingFolder, stagePhotos } from "./photoStaging";

export const PHOTO_TOAST_MS = 10_000;

type Busy = { kind: "idle" } | { kind: "staging"; done: number; total: number } | { kind: "creating" };

const pickedPaths = (answer: string | string[] | null): string[] => (answer === null ? [] : Array.isArray(answer) ? answer : [answer]);

export function PhotoDocumentBuilder({ tabId, onBack }: { tabId: string; onBack: () => void }) {
  const [pages, setPages] = useState<PhotoPage[]>([]);
  const [name, setName] = useState("");
  const [busy, setBusy] = useState<Busy>({ kind: "idle" });
  const working = useRef(false);
  const staging = useRef<string | null>(null);
  const created = useRef(false);
  const counter = useRef(0);
  const count = useRef(0);
  count.current = pages.length;

  useEffect(
    () => () => {
      if (staging.current && !created.current) void removeStagingFolder(staging.current);
    },
    [],
  );

  async function addPhotos() {
    if (working.current) return;
    if (count.current >= MAX_PHOTOS) return void toast.error(PHOTO_TEXTS.full);
    working.current = true;
    try {
      const picked = pickedPaths(await openDialog({ multiple: true, filters: [{ name: PHOTO_TEXTS.filterName, extensions: [...PHOTO_EXTENSIONS] }] }));
      if (picked.length === 0) return;
      const { taken, rest } = roomFor(count.current, picked);
      if (taken.length === 0) return void toast.error(PHOTO_TEXTS.full);
      if (rest > 0) toast(PHOTO_TEXTS.partial(taken.length, rest), { duration: PHOTO_TOAST_MS });
      staging.current ??= await newStagingFolder();
      setBusy({ kind: "staging", done: 0, total: taken.length });
      const batch = await stagePhotos(taken, {
        stagingDir: staging.current,
        nextNumber: () => counter.current++,
        onProgress: (done, total) => setBusy({ kind: "staging", done, total }),
      });
      if (batch.failures.length > 0) toast.error(PHOTO_TEXTS.failed(batch.failures.length, batch.failures[0]), { duration: PHOTO_TOAST_MS });
      const ordered = orderBatch(batch.pages);
      setPages((now) => [...now, ...ordered]);
    } catch (e) {
      toast.error(errorText(e));
    } finally {
      working.current = false;
      setBusy({ kind: "idle" });
    }
  }

  async function create() {
    if (working.current || pages.length === 0) return;
    working.current = true;
    setBusy({ kind: "creating" });
    const { orgId, currentUserId } = useSpaceStore.getState();
    try {
      const made = await createPhotoDocument({ orgId, userId: currentUserId || null, typedName: name, pages });
      created.current = true;
      if (staging.current) await removeStagingFolder(staging.current);
      refreshDocumentLists();
      if (useSpaceStore.getState().orgId === orgId) turnIntoDocumentTab(tabId, made.documentId, made.title);
    } catch (e) {
      toast.error(PHOTO_TEXTS.createFailed(errorText(e)));
    } finally {
      working.current = false;
      setBusy({ kind: "idle" });
    }
  }

  const n = pages.length;
  const addLabel = busy.kind === "staging" ? PHOTO_TEXTS.preparing(busy.done, busy.total) : n === 0 ? PHOTO_TEXTS.add : PHOTO_TEXTS.addMore;
  return (
    <div className="upload-view photo-builder">
      <button type="button" className="link-button photo-back" onClick={onBack}>
        ← {PHOTO_TEXTS.back}
      </button>
      <h2 className="photo-heading">{PHOTO_TEXTS.heading}</h2>
      <p className="photo-intro">{PHOTO_TEXTS.intro}</p>
      <div className="photo-toolbar">
        <button type="button" className="button primary" onClick={() => void addPhotos()} disabled={busy.kind !== "idle"}>
          {addLabel}
        </button>
        <span className="photo-count">{PHOTO_TEXTS.pages(n)}</span>
      </div>
      {n === 0 ? (
        <p className="photo-empty">{PHOTO_TEXTS.empty}</p>
      ) : (
        <PhotoGrid pages={pages} onChange={setPages} thumbnail={(p) => convertFileSrc(p.thumbPath)} />
      )}
      {n > 0 && (
        <div className="photo-name">
          <label htmlFor={`${tabId}-photo-name`}>{PHOTO_TEXTS.nameTitle}</label>
          <p className="photo-name-hint">{PHOTO_TEXTS.nameHint}</p>
          <input
            id={`${tabId}-photo-name`}
            className="doc-field"
            value={name}
            placeholder={PHOTO_TEXTS.defaultName(n)}
            onChange={(e) => setName(e.target.value)}
          />
        </div>
      )}
      <div className="photo-create">
        <button type="button" className="button primary" disabled={n === 0 || busy.kind !== "idle"} onClick={() => void create()}>
          {busy.kind === "creating" ? PHOTO_TEXTS.creating : PHOTO_TEXTS.create(n)}
        </button>
        <p className="photo-next">{PHOTO_TEXTS.next}</p>
      </div>
    </div>
  );
}
