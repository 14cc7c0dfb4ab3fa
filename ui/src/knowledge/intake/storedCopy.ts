// The stored copy of a document under the application-data directory: its
// folder, and the write and the row that must both land, or the copy goes.
import { fileDelete, joinPath, mkdir } from "../../foundation/native";
import { zeltDataDir } from "../../foundation/shell/start/dataDir";

/** The "documents" folder, made when missing (a failure to make it shows in the write). */
export async function documentsPath(fileName: string): Promise<string> {
  const folder = await joinPath(await zeltDataDir(), "documents");
  await mkdir(folder).catch(() => undefined);
  return joinPath(folder, fileName);
}

/** Best effort: a copy left behind costs disk space only. */
export async function removeCopy(path: string): Promise<void> {
  try {
    await fileDelete(path);
  } catch (e) {
    console.warn("[intake] a copy could not be removed", e);
  }
}

/** Runs a step of the copy's life; when it fails, the copy is removed and the failure passed on. */
export async function orRemoveCopy<T>(path: string, step: () => Promise<T>): Promise<T> {
  try {
    return await step();
  } catch (e) {
    await removeCopy(path);
    throw e;
  }
}
