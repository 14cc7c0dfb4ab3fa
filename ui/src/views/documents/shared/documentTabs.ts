// The tabs the document and machine views open: an upload tab, a document's
// tab (the foundation's), a knowledge node's, the System Index.
import { requestIndexFocus } from "../../../knowledge/index/indexFocus";
import { useTabStore, type TabRequest } from "../../../foundation/stores/tabStore";
import { INDEX_TEXTS, UPLOAD_TEXTS } from "./texts";

export { closeDocumentTab, documentTabRequest, openDocumentTab, turnIntoDocumentTab } from "../../../foundation/stores/documentTabs";

const uniqueId = (): string => (typeof crypto.randomUUID === "function" ? crypto.randomUUID() : String(Date.now()));

export const uploadTabRequest = (): TabRequest => ({ id: `upload-${uniqueId()}`, type: "upload", title: UPLOAD_TEXTS.tabTitle });

export function openUploadTab(): void {
  useTabStore.getState().openTab(uploadTabRequest());
}

export function openNodeTab(nodeId: string, title: string): void {
  useTabStore.getState().openTab({ id: `kb-node-${nodeId}`, type: "kb-node", entityId: nodeId, title });
}

export function openSystemIndex(equipmentKey: string): void {
  useTabStore.getState().openTab({ id: "system-index", type: "system-index", title: INDEX_TEXTS.tabTitle });
  requestIndexFocus(equipmentKey);
}
