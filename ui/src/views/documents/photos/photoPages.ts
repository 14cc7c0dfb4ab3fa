// The photo document's pages before it exists: a staged batch in reading
// order, the 100-page cap, the running stems of the staged files, turning a
// page and moving one onto another's place.

export type Rotation = 0 | 90 | 180 | 270;

export interface PhotoPage {
  id: string;
  /** The source's file name: the part after the last "/" or "\". */
  srcName: string;
  pagePath: string;
  thumbPath: string;
  takenAt: string | null;
  width: number;
  height: number;
  rotation: Rotation;
}

export const MAX_PHOTOS = 100;
export const PHOTO_EXTENSIONS = ["heic", "heif", "jpg", "jpeg", "png", "webp"] as const;

/** Numbers by value, case and accents ignored: IMG_2 before IMG_10. */
export const naturalNames = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export const srcNameOf = (path: string): string => path.split(/[/\\]/).pop() ?? path;

/** "p" and the running number with at least three digits: p000, p001, … p1000. */
export const stemOf = (n: number): string => `p${String(n).padStart(3, "0")}`;

const byTime = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

/** By capture time when every photo has one (ties by name), else by name alone. */
export function orderBatch(batch: readonly PhotoPage[]): PhotoPage[] {
  const allTimed = batch.every((p) => p.takenAt !== null && p.takenAt !== "");
  return [...batch].sort((a, b) =>
    allTimed ? byTime(a.takenAt!, b.takenAt!) || naturalNames.compare(a.srcName, b.srcName) : naturalNames.compare(a.srcName, b.srcName),
  );
}

export const rotatedOnce = (r: Rotation): Rotation => ((r + 90) % 360) as Rotation;

export interface Room {
  /** The picked paths that are taken. */
  taken: string[];
  /** How many were left out. */
  rest: number;
}

/** The first picks that fit under the cap. */
export function roomFor(existing: number, picked: readonly string[]): Room {
  const room = Math.max(0, MAX_PHOTOS - existing);
  return { taken: picked.slice(0, room), rest: Math.max(0, picked.length - room) };
}

/** The dragged page moves to the other's place; the pages between shift by one. */
export function movePage(pages: readonly PhotoPage[], draggedId: string, ontoId: string): PhotoPage[] {
  const from = pages.findIndex((p) => p.id === draggedId);
  const to = pages.findIndex((p) => p.id === ontoId);
  if (from < 0 || to < 0 || from === to) return [...pages];
  const next = [...pages];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}
