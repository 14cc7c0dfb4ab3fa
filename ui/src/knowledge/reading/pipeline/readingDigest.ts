// The reading digest a finished reading posts to its machine's teaching
// thread. The teaching feature sets the poster; until then nothing is posted.
export interface ReadingDigest {
  orgId: string;
  equipmentKey: string;
  documentId: string;
  fileName: string;
  nodesAdded: number;
  sections: readonly string[];
  skimSummary: string;
}

let poster: (digest: ReadingDigest) => Promise<void> | void = () => {};

export function setReadingDigestPoster(fn: ((digest: ReadingDigest) => Promise<void> | void) | null): void {
  poster = fn ?? (() => {});
}

/** Best effort: a digest that cannot be posted is only logged. */
export async function postReadingDigest(digest: ReadingDigest): Promise<void> {
  try {
    await poster(digest);
  } catch (e) {
    console.warn("[extractionV2] reading digest not posted", e);
  }
}
