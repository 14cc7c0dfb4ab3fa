// The strip of the workspace's documents that the knowledge base lacks, shown
// only when there are some: a toggle with their number, and opened, up to 50
// of them, each to be added, or pulled when another computer already read it.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";

import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useSyncStore } from "../../foundation/stores/syncStore";
import { addWorkspaceFileToKnowledge } from "../../explorer/addToKnowledge";
import { lastSegment } from "../../explorer/entries";
import { documentsNotInKnowledge, NOT_IN_KNOWLEDGE_FAMILY, notInKnowledgeKey, type DocumentNotInKnowledge } from "../../explorer/notInKnowledge";
import { ChevronIcon } from "./workspaceIcons";
import { STRIP_TEXTS } from "./workspaceTexts";

export const STRIP_STALE_MS = 30_000;
export const STRIP_ROWS = 50;

function PullButton({ space, name }: { space: string; name: string }) {
  const client = useQueryClient();
  const running = useSyncStore((s) => s.running);
  const [pulling, setPulling] = useState(false);
  const pull = async () => {
    setPulling(true);
    try {
      const report = await useSyncStore.getState().runCycle(space, "pull");
      const failure = useSyncStore.getState().lastError;
      if (report === null && failure && useSpaceStore.getState().orgId === space) toast.error(failure);
    } finally {
      setPulling(false);
      await client.invalidateQueries({ queryKey: NOT_IN_KNOWLEDGE_FAMILY });
    }
  };
  return (
    <button type="button" className="ws-strip-button" aria-label={STRIP_TEXTS.pullLabel(name)} disabled={running} onClick={() => void pull()}>
      {pulling ? STRIP_TEXTS.pulling : STRIP_TEXTS.pull}
    </button>
  );
}

function AddButton({ file }: { file: DocumentNotInKnowledge }) {
  const [adding, setAdding] = useState(false);
  const add = async () => {
    setAdding(true);
    try {
      await addWorkspaceFileToKnowledge(file);
    } finally {
      setAdding(false);
    }
  };
  return (
    <button type="button" className="ws-strip-button" aria-label={STRIP_TEXTS.addLabel(lastSegment(file.path))} disabled={adding} onClick={() => void add()}>
      {adding ? STRIP_TEXTS.adding : STRIP_TEXTS.add}
    </button>
  );
}

export function NotInKnowledgeStrip({ space }: { space: string }) {
  const [open, setOpen] = useState(false);
  const unread = useQuery({
    queryKey: notInKnowledgeKey(space),
    queryFn: () => documentsNotInKnowledge(space),
    enabled: space !== "",
    staleTime: STRIP_STALE_MS,
  });
  const files = unread.data ?? [];
  if (files.length === 0) return null;
  const shown = files.slice(0, STRIP_ROWS);
  return (
    <section className="ws-strip" aria-label={STRIP_TEXTS.toggle(files.length)}>
      <button type="button" className="ws-strip-toggle" aria-expanded={open} onClick={() => setOpen((o) => !o)}>
        <ChevronIcon open={open} />
        <span>{STRIP_TEXTS.toggle(files.length)}</span>
      </button>
      {open && (
        <ul className="ws-strip-rows">
          {shown.map((file) => (
            <li key={file.path} className="ws-strip-row">
              <span className="ws-strip-path" title={file.path}>
                {file.path}
                {file.readOn && <span className="ws-strip-elsewhere">{STRIP_TEXTS.readOn(file.readOn.machine)}</span>}
              </span>
              {file.readOn ? <PullButton space={space} name={file.readOn.name || lastSegment(file.path)} /> : <AddButton file={file} />}
            </li>
          ))}
          {files.length > shown.length && <li className="ws-strip-more">{STRIP_TEXTS.more(files.length - shown.length)}</li>}
        </ul>
      )}
    </section>
  );
}
