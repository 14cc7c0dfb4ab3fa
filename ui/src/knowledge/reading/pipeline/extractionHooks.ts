// The manager's live state in React: the change counter, one document's
// state, and whether a document is being read (the tab bar's reading dot).
import { useSyncExternalStore } from "react";

import { extractionManager, type LiveExtraction } from "./extractionManager";

export const useExtractionVersion = (): number => useSyncExternalStore(extractionManager.subscribe, extractionManager.version);

export function useLiveExtraction(documentId: string | undefined): LiveExtraction | undefined {
  useExtractionVersion();
  return documentId ? extractionManager.get(documentId) : undefined;
}

export const useDocumentBeingRead = (documentId: string | undefined): boolean => useLiveExtraction(documentId)?.status === "running";
