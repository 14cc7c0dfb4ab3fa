// The organisation's reading guide: three texts from the active
// organisation-scope workflow profile of a space, kept for a minute.
import { bridgeDb } from "../sql/bridgeDb";
import { TtlCache } from "./ttlCache";

export interface ReadingGuide {
  reading: string;
  filing: string;
  indexing: string;
}

const guides = new TtlCache<string, ReadingGuide | null>(60_000);

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);
const textOf = (v: unknown): string => (typeof v === "string" ? v : "");

function guideOf(profile: unknown): ReadingGuide | null {
  const guide = isObject(profile) ? profile.reading_guide : undefined;
  if (!isObject(guide)) return null;
  return { reading: textOf(guide.reading), filing: textOf(guide.filing), indexing: textOf(guide.indexing) };
}

async function loadGuide(space: string): Promise<ReadingGuide | null> {
  const row = await bridgeDb
    .selectFrom("workflow_profiles")
    .select("profile_json")
    .where("org_id", "=", space)
    .where("scope", "=", "org")
    .where("is_active", "=", 1)
    .limit(1)
    .executeTakeFirst();
  return guideOf(row?.profile_json);
}

/** The guide of the space, or null when it has none or it cannot be read. */
export async function readingGuide(space: string): Promise<ReadingGuide | null> {
  try {
    return await guides.getOrLoad(space, () => loadGuide(space));
  } catch (e) {
    console.warn("[reading] the organisation guide could not be read; reading without it", e);
    return null;
  }
}

/** Forgets the guide of one space, or of every space. */
export function invalidateReadingGuide(space?: string): void {
  if (space === undefined) guides.clear();
  else guides.delete(space);
}
