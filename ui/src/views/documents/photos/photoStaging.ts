// The builder's staging folder under the application-data directory, chosen
// at the first photo, and each picked photo staged into it one after the
// other, so the running stems and the progress stay in order.
import { joinPath, photoCleanup, photoStageOne, errorText } from "../../../foundation/native";
import { zeltDataDir } from "../../../foundation/shell/start/dataDir";
import { PHOTO_TEXTS } from "../shared/texts";
import { srcNameOf, stemOf, type PhotoPage } from "./photoPages";

export async function newStagingFolder(): Promise<string> {
  const id = typeof crypto.randomUUID === "function" ? crypto.randomUUID() : String(Date.now());
  return joinPath(await zeltDataDir(), "photo-staging", id);
}

interface StagedAnswer {
  page_path?: string;
  thumb_path?: string;
  taken_at?: string | null;
  width?: number;
  height?: number;
}

export interface StagedBatch {
  pages: PhotoPage[];
  /** "{file name}: {message}" for each photo that could not be read. */
  failures: string[];
}

export interface StageRun {
  stagingDir: string;
  /** The running number the next stem takes; advanced for every photo tried. */
  nextNumber: () => number;
  onProgress: (done: number, total: number) => void;
}

export async function stagePhotos(paths: readonly string[], run: StageRun): Promise<StagedBatch> {
  const out: StagedBatch = { pages: [], failures: [] };
  for (let i = 0; i < paths.length; i++) {
    run.onProgress(i + 1, paths.length);
    const src = paths[i];
    try {
      const a = ((await photoStageOne(src, run.stagingDir, stemOf(run.nextNumber()))) ?? {}) as StagedAnswer;
      out.pages.push({
        id: typeof crypto.randomUUID === "function" ? crypto.randomUUID() : `${Date.now()}-${i}`,
        srcName: srcNameOf(src),
        pagePath: a.page_path ?? "",
        thumbPath: a.thumb_path ?? "",
        takenAt: typeof a.taken_at === "string" && a.taken_at !== "" ? a.taken_at : null,
        width: a.width ?? 0,
        height: a.height ?? 0,
        rotation: 0,
      });
    } catch (e) {
      out.failures.push(PHOTO_TEXTS.failure(srcNameOf(src), errorText(e)));
    }
  }
  return out;
}

/** A failure leaves the folder behind, which costs disk space only. */
export async function removeStagingFolder(stagingDir: string): Promise<void> {
  try {
    await photoCleanup(stagingDir);
  } catch (e) {
    console.warn("[photoDoc] staging cleanup failed (non-fatal)", e);
  }
}
