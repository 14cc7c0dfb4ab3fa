// Quick ask's system text: the instruction, the machines' overviews, the two
// index areas the question is most about, the coverage map and the knowledge
// hits, each left out when empty. Only reading the overviews may fail the
// ask; the rest falls back to nothing.
import { listSystemIndexes, relevantIndexAreas } from "../../knowledge/index";
import { buildCoverageMap } from "../../knowledge/spine";
import { QUICK_ASK_INSTRUCTION } from "./quickAskTexts";
import { retrievedKnowledge } from "./retrievedKnowledge";

const section = (heading: string, body: string) => (body.trim() === "" ? "" : `${heading}\n${body}`);

async function subIndexes(orgId: string, question: string): Promise<string> {
  try {
    const areas = await relevantIndexAreas(orgId, question);
    return areas.map((a) => `### ${a.title} (${a.equipmentKey})\n${a.text}`).join("\n\n");
  } catch (e) {
    console.warn("[quick ask] the index areas could not be ranked", e);
    return "";
  }
}

export async function quickAskSystemText(orgId: string, question: string): Promise<string> {
  const [roots, knowledge, coverage] = await Promise.all([
    listSystemIndexes(orgId),
    retrievedKnowledge(orgId, question),
    buildCoverageMap(orgId).catch(() => ""),
  ]);
  const overview = roots.map((r) => `### ${r.display_name}\n${r.content_md}`).join("\n\n");
  const areas = roots.length > 0 ? await subIndexes(orgId, question) : "";
  return [
    QUICK_ASK_INSTRUCTION,
    section("## MACHINE OVERVIEW", overview),
    section("## RELEVANT SUB-INDEXES", areas),
    coverage,
    section("## RETRIEVED KNOWLEDGE", knowledge),
  ]
    .filter((part) => part.trim() !== "")
    .join("\n\n");
}
