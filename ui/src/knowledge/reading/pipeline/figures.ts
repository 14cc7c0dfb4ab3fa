// A figure the deep read saw: its page image saved under the application-data
// directory and a "figure" node pointing at it, with pending "references"
// links to what it shows. A file whose node cannot be written is removed.
import { bridgeDb, currentActor, newId } from "../../../foundation/data";
import { appDataDir, base64ToBytes, fileDelete, joinPath, mkdir, writeFile } from "../../../foundation/native";
import { cut, textOf } from "../../text";
import type { ReadingImage } from "../calls";

export const MAX_FIGURES = 10;
const MAX_REFERENCED = 6;
const FIGURE_CONFIDENCE = 0.85;
const EXTENSIONS: Readonly<Record<string, string>> = { "image/png": "png", "image/jpeg": "jpg" };

export interface FigureContext {
  orgId: string;
  documentId: string;
  section: string;
  taughtVersion: number;
}

/** Whether a document id can name a folder: ids from other computers could climb out of it. */
export const isPlainId = (id: string): boolean => id !== "" && !/[/\\\0]/.test(id) && !id.includes("..");

const texts = (v: unknown): string[] => (Array.isArray(v) ? v.map(textOf).filter((t) => t.trim() !== "") : []);

function figureContent(whatItShows: string, keyValues: readonly string[]): string {
  if (keyValues.length === 0) return whatItShows;
  return `${whatItShows}\n\nKey values:\n${keyValues.map((v) => `- ${v}`).join("\n")}`;
}

/** Answers whether the figure was stored; every failure is logged and skipped. */
export async function saveFigure(ctx: FigureContext, figure: Record<string, unknown>, images: readonly ReadingImage[]): Promise<boolean> {
  const page = typeof figure.page === "number" ? Math.trunc(figure.page) : NaN;
  try {
    if (!isPlainId(ctx.documentId)) throw new Error(`the document id names no folder`);
    const image = images.find((i) => i.n === page);
    if (!image) throw new Error(`no image of page ${page} in this batch`);
    const extension = EXTENSIONS[image.media_type ?? "image/png"];
    if (!extension) throw new Error(`a ${image.media_type} image is kept only as PNG or JPEG`);
    const id = newId();
    const relative = `figures/${ctx.documentId}/p${page}-${id.slice(0, 8)}.${extension}`;
    const root = await appDataDir();
    await mkdir(await joinPath(root, "figures", ctx.documentId));
    const file = await joinPath(root, relative);
    await writeFile(file, base64ToBytes(image.png_base64));
    const caption = textOf(figure.caption);
    const whatItShows = textOf(figure.what_it_shows);
    const keyValues = texts(figure.key_values).slice(0, 12);
    const title = cut(caption, 120) || `Figure on page ${page}`;
    try {
      await bridgeDb
        .insertInto("kb_nodes")
        .values({
          id,
          org_id: ctx.orgId,
          document_id: ctx.documentId,
          node_type: "figure",
          title,
          content: figureContent(whatItShows, keyValues),
          content_format: "markdown",
          metadata: {
            origin: "deep_read",
            section: ctx.section,
            page,
            image_path: relative,
            media_type: image.media_type ?? "image/png",
            caption: cut(caption, 500),
            what_it_shows: cut(whatItShows, 500),
            key_values: keyValues,
          },
          confidence: FIGURE_CONFIDENCE,
          status: "approved",
          source: "document_extraction",
          source_page_start: page,
          source_page_end: page,
          source_section: ctx.section,
          taught_version: ctx.taughtVersion,
          added_by: currentActor(),
          changed_by: currentActor(),
        })
        .execute();
    } catch (e) {
      await fileDelete(file).catch(() => undefined);
      throw e;
    }
    const referenced = texts(figure.referenced_entities).slice(0, MAX_REFERENCED);
    if (referenced.length > 0)
      await bridgeDb
        .insertInto("pending_kb_links")
        .values(referenced.map((target) => ({ id: newId(), org_id: ctx.orgId, document_id: ctx.documentId, source_title: title, target_title: target, link_type: "references", section: ctx.section })))
        .execute();
    return true;
  } catch (e) {
    console.warn(`[extractionV2] figure on page ${page} skipped`, e);
    return false;
  }
}
