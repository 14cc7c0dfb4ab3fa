// The figures a calculation drew, saved under the application-data folder
// "figures/calc" through the shell's file service, each shown in the chat as
// a figure artifact and sent to the model as an image.
import { newId } from "../../../foundation/data";
import { appDataDir, base64ToBytes, errorText, joinPath, mkdir, writeFile } from "../../../foundation/native";
import type { ToolArtifact, ToolImage } from "../../tools/types";

export const MAX_FIGURES = 4;
export const CALC_FIGURE_FOLDER = "figures/calc";

export interface SavedFigures {
  images: ToolImage[];
  artifacts: ToolArtifact[];
  /** Figures drawn but not kept: beyond four, or empty. */
  leftOut: number;
}

export async function saveCalcFigures(figures: readonly unknown[], droppedByPage: number): Promise<SavedFigures> {
  const drawn = figures.filter((f): f is string => typeof f === "string" && f.trim() !== "");
  const kept = drawn.slice(0, MAX_FIGURES);
  const saved: SavedFigures = { images: [], artifacts: [], leftOut: droppedByPage + (drawn.length - kept.length) };
  if (kept.length === 0) return saved;
  const root = await appDataDir();
  await mkdir(await joinPath(root, "figures", "calc"));
  for (const data of kept) {
    saved.images.push({ media_type: "image/png", data });
    const path = `${CALC_FIGURE_FOLDER}/${newId()}.png`;
    try {
      await writeFile(await joinPath(root, path), base64ToBytes(data));
      saved.artifacts.push({ kind: "figure", path, label: `Figure ${saved.artifacts.length + 1}` });
    } catch (e) {
      // The model still sees the image; the chat only misses its thumbnail.
      console.warn("[tools] a calculation figure could not be saved", errorText(e));
    }
  }
  return saved;
}

/** "1 more figure was left out (…)", "2 more figures were left out (…)". */
export const figuresLeftOutNote = (n: number): string =>
  `${n} more ${n === 1 ? "figure was" : "figures were"} left out (four at most, each under 300 KB).`;
