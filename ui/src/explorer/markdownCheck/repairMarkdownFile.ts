// Writes a repair the check found, unless the file changed since: it is read
// again first, and written with reason "agent" so that the text before the
// repair becomes a version. Views showing the file hear of it.
import { toast } from "sonner";

import { failureMessage, queryClient, workspaceKeys } from "../../foundation/data";
import { PAGE_EVENTS, sendPageEvent } from "../../foundation/shell/page/pageEvents";
import { parentFolder, wsRead, wsWrite } from "../../foundation/workspace";
import { EXPLORER_TEXTS } from "../explorerTexts";
import type { DamagedMarkdown } from "./checkMarkdownFile";

export type RepairOutcome = "repaired" | "changed" | "failed";

export async function repairMarkdownFile(damaged: DamagedMarkdown, space: string): Promise<RepairOutcome> {
  const { path } = damaged;
  try {
    const now = await wsRead(path, space);
    if (now.content !== damaged.current) {
      toast.error(EXPLORER_TEXTS.changedSinceCheck(path));
      return "changed";
    }
    await wsWrite(path, damaged.repaired, "agent", space);
  } catch (e) {
    toast.error(EXPLORER_TEXTS.repairFailed(path, failureMessage(e)));
    return "failed";
  }
  queryClient.removeQueries({ queryKey: workspaceKeys.file(space, path) });
  void queryClient.invalidateQueries({ queryKey: workspaceKeys.list(space, parentFolder(path)) });
  sendPageEvent(PAGE_EVENTS.workspaceFileRestored, { path });
  toast.success(EXPLORER_TEXTS.repaired(path));
  return "repaired";
}
