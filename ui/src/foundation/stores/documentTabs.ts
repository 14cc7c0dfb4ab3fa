// A document's tab (at a page or section when asked): opened, turned into,
// closed. Every feature that shows a document opens it this way.
import { useTabStore, type TabMetadata, type TabRequest } from "./tabStore";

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
