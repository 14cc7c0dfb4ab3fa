// The queries of the document and machine views, each under the family that a
// settled reading, a delete or a change of space refreshes.
import { useQuery } from "@tanstack/react-query";

import { queryClient, queryKeys } from "../../../foundation/data";
import { JOB_POLL_MS } from "../../../knowledge/reading/pipeline/stepGroups";
import { machineLabel, registeredMachines } from "../../../knowledge/machines";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import {
  countDocumentLinks,
  listDocumentNodes,
  readDocumentRecord,
  readHitPlaces,
  readLatestJob,
  userName,
  type ReadingJob,
} from "./documentReads";

export const documentKeys = {
  detail: (id: string) => queryKeys.kbDocuments.detail(id),
  list: (space: string) => ["kb-documents", "list", space] as const,
  start: (space: string) => ["kb-documents", "start", space] as const,
  job: (id: string) => ["extraction-jobs", id] as const,
  nodes: (id: string) => ["kb-nodes", "document", id] as const,
  links: (id: string) => ["kb-nodes", "document-links", id] as const,
  // Under the ontology family, which every settled reading refreshes: a reading registers machines.
  machines: (space: string) => ["ontology", "machines", space] as const,
  machineModel: (space: string) => ["ontology", "machine-model", space] as const,
  suggestions: (space: string, key: string) => ["ontology", "suggestions", space, key] as const,
  indexes: (space: string) => ["system-indexes", "list", space] as const,
  user: (id: string) => ["users", id] as const,
  places: (ids: readonly string[]) => ["kb-nodes", "places", ...ids] as const,
};

const isActiveJob = (job: ReadingJob | null | undefined) => job?.status === "processing" || job?.status === "waiting";

/** The document row; re-read with the job while a reading runs or waits, so its questions and pages arrive. */
export function useDocumentRecord(id: string, live: boolean) {
  return useQuery({
    queryKey: documentKeys.detail(id),
    queryFn: () => readDocumentRecord(id),
    enabled: id !== "",
    refetchInterval: live ? JOB_POLL_MS : false,
  });
}

export function useLatestJob(documentId: string, liveRunning: boolean) {
  return useQuery({
    queryKey: documentKeys.job(documentId),
    queryFn: () => readLatestJob(documentId),
    refetchInterval: (q) => (liveRunning || isActiveJob(q.state.data) ? JOB_POLL_MS : false),
  });
}

export const jobIsActive = isActiveJob;

export function useDocumentNodes(documentId: string, enabled = true) {
  return useQuery({ queryKey: documentKeys.nodes(documentId), queryFn: () => listDocumentNodes(documentId), enabled });
}

export function useDocumentLinks(documentId: string) {
  return useQuery({ queryKey: documentKeys.links(documentId), queryFn: () => countDocumentLinks(documentId) });
}

export function useMachines() {
  const space = useSpaceStore((s) => s.orgId);
  return useQuery({ queryKey: documentKeys.machines(space), queryFn: () => registeredMachines(space), enabled: space !== "" });
}

/** The machine of `key` by its registered name, as a person reads it. */
export function useMachineLabel(key: string | null | undefined): string {
  return machineLabel(useMachines().data ?? [], key);
}

/** Where the given nodes were read, for hits that need telling apart. */
export function useHitPlaces(ids: readonly string[]) {
  return useQuery({ queryKey: documentKeys.places(ids), queryFn: () => readHitPlaces(ids), enabled: ids.length > 0 });
}

export function useUserName(userId: string | null) {
  return useQuery({ queryKey: documentKeys.user(userId ?? ""), queryFn: () => userName(userId ?? ""), enabled: Boolean(userId), staleTime: 60_000 });
}

/** A document was added: the lists that show documents read again now, not at their next turn. */
export function refreshDocumentLists(): void {
  void queryClient.invalidateQueries({ queryKey: queryKeys.kbDocuments.all });
}
