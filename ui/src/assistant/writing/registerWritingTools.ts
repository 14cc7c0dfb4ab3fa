// The writing tools in the registry: each behind its card, refused before it
// when its checks fail. A draft's parts run without a card; its last part
// always shows the card of the whole file.
import { toolRegistrations } from "../../foundation/shell/start/startHooks";
import {
  registerAutoApproval,
  registerConfirmationCheck,
  registerConfirmationPreview,
  registerForcedConfirmation,
  registerToolHandler,
} from "../tools/registry";
import { checkCommand, commandPreview, runCommandTool } from "./commands/runCommandTool";
import { checkEdit, editPreview, editWorkspaceFile } from "./edits/editWorkspaceFile";
import { checkAppend, isDraftPart, isLastPart } from "./files/appendChecks";
import { appendPreview, appendWorkspaceFile } from "./files/appendWorkspaceFile";
import { checkWrite } from "./files/writeChecks";
import { writePreview, writeWorkspaceFile } from "./files/writeWorkspaceFile";
import { syncPreview, syncRepository } from "./sync/syncRepository";
import { versionsPreview, versionsTool } from "./versions/versionsTool";

export const WRITING_TOOL_NAMES = [
  "write_workspace_file",
  "append_workspace_file",
  "edit_workspace_file",
  "versions",
  "sync_repository",
  "run_command",
] as const;

/** Fills the registry's tables with the writing tools. */
export function installWritingTools(): void {
  registerToolHandler("write_workspace_file", writeWorkspaceFile);
  registerConfirmationCheck("write_workspace_file", checkWrite);
  registerConfirmationPreview("write_workspace_file", writePreview);
  registerAutoApproval("write_workspace_file", (args) => args.more === true);

  registerToolHandler("append_workspace_file", appendWorkspaceFile);
  registerConfirmationCheck("append_workspace_file", checkAppend);
  registerConfirmationPreview("append_workspace_file", appendPreview);
  registerAutoApproval("append_workspace_file", isDraftPart);
  registerForcedConfirmation("append_workspace_file", isLastPart);

  registerToolHandler("edit_workspace_file", editWorkspaceFile);
  registerConfirmationCheck("edit_workspace_file", checkEdit);
  registerConfirmationPreview("edit_workspace_file", editPreview);

  registerToolHandler("versions", versionsTool);
  registerConfirmationPreview("versions", versionsPreview);

  registerToolHandler("sync_repository", syncRepository);
  registerConfirmationPreview("sync_repository", syncPreview);

  registerToolHandler("run_command", runCommandTool);
  registerConfirmationCheck("run_command", checkCommand);
  registerConfirmationPreview("run_command", commandPreview);
}

let registered = false;

/** Puts the writing tools into the start-up's list of tool registrations, once per window. */
export function registerWritingTools(): void {
  if (registered) return;
  registered = true;
  toolRegistrations.add(installWritingTools);
}
