// The one road of every export: the save dialog with the suggested name and
// its filter, then the native command that writes the chosen file, then a
// toast. The front end writes nothing itself, so a failed export leaves no
// partial file from this side; cancelling the dialog does nothing at all.
import { toast } from "sonner";

import { errorText, saveDialog, type DialogFilter } from "../../foundation/native";
import { EXPORT_TEXTS as T } from "./exportTexts";

export interface ExportFormat {
  extension: string;
  filter: DialogFilter;
}

export const PDF_FORMAT: ExportFormat = { extension: "pdf", filter: { name: "PDF", extensions: ["pdf"] } };
export const HTML_FORMAT: ExportFormat = { extension: "html", filter: { name: "HTML", extensions: ["html"] } };
export const TXT_FORMAT: ExportFormat = { extension: "txt", filter: { name: "TXT", extensions: ["txt"] } };

export type ExportOutcome = "exported" | "cancelled" | "failed";

/**
 * Asks where to save "{name}.{extension}", then `write`s there. `write` gets
 * the chosen path and makes and sends the file; the toast says `success`, or
 * "Export failed: {message}".
 */
export async function exportTo(
  name: string,
  format: ExportFormat,
  write: (path: string) => Promise<unknown>,
  success: string,
): Promise<ExportOutcome> {
  try {
    const path = await saveDialog({ defaultPath: `${name}.${format.extension}`, filters: [format.filter] });
    if (!path) return "cancelled";
    await write(path);
    toast.success(success);
    return "exported";
  } catch (e) {
    toast.error(T.failed(errorText(e)));
    return "failed";
  }
}
