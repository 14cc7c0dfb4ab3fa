// The tabs the document and machine views open: an upload tab, a document's
// tab (at a page or section when asked), a knowledge node's, the System Index.
import { requestIndexFocus } from "../../../knowledge/index/indexFocus";
import { useTabStore, type TabMetadata, type TabRequest } from "../../../foundation/stores/tabStore";
import { INDEX_TEXTS, UPLOAD_TEXTS } from "./texts";

const uniqueId = (): string => (typeof crypto.randomUUID === "function" ? crypto.randomUUID() : String(Date.now()));

export const uploadTabRequest = (): TabRequest => ({ id: `upload-${uniqueId()}`, type: "upload", title: UPLOAD_TEXTS.tabTitle });

export function openUploadTab(): void {
  useTabStore.getState().openTab(uploadTabRequest());
}

export const documentTabRequest = (documentId: string, title: string, metadata?: TabMetadata): TabRequest => ({
  id: `doc-${documentId}`,
  type: "kb-document",
  entityId: documentId,
  title,
  ...(metadata ? { metadata } : {}),
});

export function openDocumentTab(documentId: string, title: string, metadata?: TabMetadata): void {
  useTabStore.getState().openTab(documentTabRequest(documentId, title, metadata));
}

/** The tab in this place becomes the document's tab. */
export function turnIntoDocumentTab(tabId: string, documentId: string, title: string): void {
  useTabStore.getState().morphTab(tabId, documentTabRequest(documentId, title));
}

export function closeDocumentTab(documentId: string): void {
  useTabStore.getState().closeTab(`doc-${documentId}`);
}

export function openNodeTab(nodeId: string, title: string): void {
  useTabStore.getState().openTab({ id: `kb-node-${nodeId}`, type: "kb-node", entityId: nodeId, title });
}

export function openSystemIndex(equipmentKey: string): void {
  useTabStore.getState().openTab({ id: "system-index", type: "system-index", title: INDEX_TEXTS.tabTitle });
  requestIndexFocus(equipmentKey);
}
