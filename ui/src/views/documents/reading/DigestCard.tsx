// What the reading learned: the skim's summary, the sections read in depth,
// and the way into the machine's teaching thread.
import { useState } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { mergedReadRanges } from "../../../knowledge/index/coverage/readingState";
import { countOpenQuestions } from "../../../knowledge/reading/pipeline/readingState";
import { getOrCreateTeachingThread, postReciteBack } from "../../../knowledge/teaching";
import { MarkdownContent } from "../../../markdown";
import type { DocumentRecord } from "../shared/documentReads";
import { useMachineLabel } from "../shared/queries";
import { READING_TEXTS } from "../shared/texts";

export const DEEP_TITLES_SHOWN = 12;

/** The structure map's sections that overlap what was read in depth, at most 12. */
export function sectionsReadInDepth(doc: Pick<DocumentRecord, "structureMap" | "deepReadRanges">): string[] {
  const ranges = mergedReadRanges(doc.deepReadRanges);
  return (doc.structureMap?.sections ?? [])
    .filter((s) => ranges.some(([a, b]) => s.page_start <= b && s.page_end >= a))
    .map((s) => s.title)
    .slice(0, DEEP_TITLES_SHOWN);
}

async function openTeachingThread(space: string, userId: string, equipmentKey: string): Promise<void> {
  const { sessionId } = await getOrCreateTeachingThread({ orgId: space, userId, equipmentKey });
  try {
    await postReciteBack({ orgId: space, equipmentKey, sessionId });
  } catch (e) {
    console.warn("[documents] the recite-back could not be posted", e);
  }
  useUIStore.getState().requestSession(sessionId);
}

export function DigestCard({ doc, summary }: { doc: DocumentRecord; summary: string }) {
  const space = useSpaceStore((s) => s.orgId);
  const userId = useSpaceStore((s) => s.currentUserId);
  const [opening, setOpening] = useState(false);
  const deep = sectionsReadInDepth(doc);
  const open = countOpenQuestions(doc.structureMap?.clarify_questions);
  const key = doc.equipmentKey;
  const machine = useMachineLabel(key);

  async function teach() {
    if (!key) return;
    setOpening(true);
    try {
      await openTeachingThread(space, userId, key);
    } catch (e) {
      toast.error(READING_TEXTS.teachFailed(errorText(e)));
    } finally {
      setOpening(false);
    }
  }

  return (
    <section className="digest-card" aria-label={READING_TEXTS.learned(doc.name)}>
      <header>
        <h3>{READING_TEXTS.learned(doc.name)}</h3>
        {machine && <span className="machine-badge">{machine}</span>}
      </header>
      <MarkdownContent content={summary} className="digest-summary" />
      {deep.length > 0 && (
        <p className="digest-deep">
          <span className="muted">{READING_TEXTS.readInDepth}</span> {deep.join(", ")}
        </p>
      )}
      {key && (
        <div className="card-actions">
          <button type="button" className="button" disabled={opening} onClick={() => void teach()}>
            {opening ? READING_TEXTS.opening : READING_TEXTS.teach}
            {!opening && open > 0 && <span className="count-chip">{READING_TEXTS.open(open)}</span>}
          </button>
        </div>
      )}
    </section>
  );
}
