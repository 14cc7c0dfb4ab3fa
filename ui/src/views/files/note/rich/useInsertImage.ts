// "Insert image": the picked picture goes into the note's ".attachments"
// folder under a name of its own, and the note shows it at the caret.
import type { Editor } from "@tiptap/core";
import { useCallback } from "react";
import { toast } from "sonner";

import { failureMessage } from "../../../../foundation/data";
import { useWriteWorkspaceBytes, wsMkdir } from "../../../../foundation/workspace";
import { ATTACHMENTS_FOLDER, attachmentFileName, attachmentsFolderOf } from "../attachmentFileName";
import { RICH_TEXTS } from "../noteTexts";

export function useInsertImage(editor: Editor | null, notePath: string) {
  const write = useWriteWorkspaceBytes();
  return useCallback(
    async (file: File) => {
      const name = attachmentFileName(file.name);
      const folder = attachmentsFolderOf(notePath);
      try {
        await wsMkdir(folder);
      } catch (e) {
        toast.error(RICH_TEXTS.folderFailed(failureMessage(e)));
        return;
      }
      try {
        const bytes = new Uint8Array(await file.arrayBuffer());
        await write.mutateAsync({ path: `${folder}/${name}`, bytes });
      } catch (e) {
        toast.error(RICH_TEXTS.imageFailed(failureMessage(e)));
        return;
      }
      editor?.chain().focus().setImage({ src: `${ATTACHMENTS_FOLDER}/${name}`, alt: file.name }).run();
    },
    [editor, notePath, write],
  );
}
