// Deleting a document from its tab or its row: its knowledge, links, jobs and
// row go (the stored file stays, so that a restore can bring it back), its
// finished live state is forgotten and its tab closes.
import { toast } from "sonner";

import { useDeleteDocument } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { extractionManager } from "../../../knowledge/reading/pipeline/extractionManager";
import { closeDocumentTab } from "./documentTabs";
import { DOCUMENT_TEXTS } from "./texts";

export function useDocumentDelete(): { remove: (documentId: string) => Promise<void>; pending: boolean } {
  const mutation = useDeleteDocument();
  async function remove(documentId: string) {
    try {
      await mutation.mutateAsync(documentId);
      extractionManager.clear(documentId);
      closeDocumentTab(documentId);
    } catch (e) {
      toast.error(DOCUMENT_TEXTS.deleteFailed(errorText(e)));
    }
  }
  return { remove, pending: mutation.isPending };
}
