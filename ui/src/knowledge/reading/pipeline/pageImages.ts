// Page and picture images for the reading calls, rendered by the native side;
// an image that cannot be rendered is left out with a warning.
import { renderDocImage } from "../../../foundation/native";
import type { ReadingImage } from "../calls";

interface RenderedImage {
  data_base64?: string;
  png_base64?: string;
  media_type?: string;
}

export async function renderImage(filePath: string, ref: string, page: number, width: number): Promise<ReadingImage | null> {
  try {
    const answer = ((await renderDocImage(filePath, ref, width)) ?? {}) as RenderedImage;
    const data = answer.data_base64 ?? answer.png_base64 ?? "";
    if (data === "") return null;
    return { n: page, png_base64: data, media_type: answer.media_type ?? "image/png" };
  } catch (e) {
    console.warn(`[extractionV2] could not render ${ref} of page ${page}`, e);
    return null;
  }
}

export async function renderImages(filePath: string, refs: readonly { ref: string; page: number }[], width: number): Promise<ReadingImage[]> {
  const out: ReadingImage[] = [];
  for (const r of refs) {
    const image = await renderImage(filePath, r.ref, r.page, width);
    if (image) out.push(image);
  }
  return out;
}
