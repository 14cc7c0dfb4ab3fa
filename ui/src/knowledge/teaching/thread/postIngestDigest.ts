// After every reading, its machine's teaching thread hears what was read;
// a machine without a thread gets none (a digest never opens one).
import { resolveCanonicalKey } from "../canonicalKey";
import { findTeachingThread, postThreadMessage } from "./threadMessages";

const SECTIONS_NAMED = 6;

export interface IngestDigest {
  orgId: string;
  userId: string | null;
  equipmentKey: string;
  docName: string;
  summary: string;
  deepReadSections: readonly string[];
}

export function ingestDigestText(d: Pick<IngestDigest, "docName" | "summary" | "deepReadSections">): string {
  const sections = d.deepReadSections.filter((s) => s.trim() !== "");
  const more = sections.length - SECTIONS_NAMED;
  const inDepth =
    sections.length === 0 ? "" : ` Read in depth: ${sections.slice(0, SECTIONS_NAMED).join(", ")}${more > 0 ? ` and ${more} more` : ""}.`;
  return `New document read: ${d.docName}. ${d.summary}${inDepth}`.trim();
}

/** Answers whether a message was posted. */
export async function postIngestDigest(d: IngestDigest): Promise<boolean> {
  if (!d.equipmentKey) return false;
  const sessionId = await findTeachingThread(d.orgId, await resolveCanonicalKey(d.orgId, d.equipmentKey));
  if (!sessionId) return false;
  await postThreadMessage(sessionId, ingestDigestText(d));
  return true;
}
