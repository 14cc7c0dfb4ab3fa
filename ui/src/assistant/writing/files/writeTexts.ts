// The refusals the write and append checks share.
import { kbText } from "../sizes";

export const overwriteRefusal = (path: string, chars: number): string =>
  `"${path}" already exists and is ${kbText(chars)} KB. Overwriting it whole is refused: change it with edit_workspace_file (find the region with search_workspace or read_workspace_file, then replace just that). If the entire file really must be replaced, call again with full_rewrite_reason.`;

export const TEMPLATE_APPLIED = "Zelt document template applied: house stylesheet, light and dark, equations";

export const ALLOW_FILE_CHANGES = "Confirm and allow further changes to this file in this chat";
