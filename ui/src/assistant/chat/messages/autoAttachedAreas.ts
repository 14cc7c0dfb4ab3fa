// The index areas a question is about, attached to the user's message so the
// model starts from the right part of the machine's map.
import { relevantIndexAreas } from "../../../knowledge/index";

const LEAD = "[Auto-attached index areas relevant to this question. Full area via get_index_area.]";

/** The text to append to the message, or "" when no area scores enough. */
export async function autoAttachedAreas(orgId: string, question: string, threadMachine?: string | null): Promise<string> {
  try {
    const areas = await relevantIndexAreas(orgId, question, threadMachine ?? undefined);
    if (areas.length === 0) return "";
    const sections = areas.map((a) => `### ${a.title} (${a.equipmentKey}, sub-index "${a.slug}")\n${a.text}`);
    return [LEAD, ...sections].join("\n\n");
  } catch (e) {
    console.warn("[Zelt Chat] the index areas could not be attached", e);
    return "";
  }
}
