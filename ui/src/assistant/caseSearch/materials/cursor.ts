// The paging cursor of the material search: Base64 of "offset:queryLength".
// A cursor made for another query (another length), or one that does not
// read, starts again at the first page.

export function encodeCursor(offset: number, query: string): string {
  return btoa(`${offset}:${query.length}`);
}

export function cursorOffset(cursor: unknown, query: string): number {
  if (typeof cursor !== "string" || cursor.trim() === "") return 0;
  let decoded: string;
  try {
    decoded = atob(cursor.trim());
  } catch {
    return 0;
  }
  const parts = /^(\d+):(\d+)$/.exec(decoded);
  if (!parts || Number(parts[2]) !== query.length) return 0;
  const offset = Number(parts[1]);
  return Number.isSafeInteger(offset) ? offset : 0;
}
