// The machine block of the system prompt: one machine's overview, the
// remembered machine's overview with the others listed, or the list alone;
// and the reading coverage of the overview shown, as a block of its own.
import { COVERAGE_HEADING } from "../../../knowledge/index/coverage/readingCoverageSection";
import { getSystemIndex, listSystemIndexes, type PresentedIndexRow } from "../../../knowledge/index";

const OVERVIEW_HEADING = "## MACHINE OVERVIEW (System Index)";
const OVERVIEW_LEAD = "What Zelt currently knows about the user's equipment. Reason from this map first, then drill down with tools.";
const OTHERS_HEADING = "## OTHER MACHINES";
const OTHERS_LEAD = 'Load one\'s overview with get_index_area (area_slug "root", equipment_key) when the conversation turns to it.';
const ALL_HEADING = "## MACHINES";
const ALL_LEAD =
  'The user\'s machines. When the conversation is about one, load its overview first with get_index_area (area_slug "root", equipment_key), then reason from it; ask which machine when it is unclear.';

export interface MachineBlocks {
  machine: string;
  readingCoverage: string;
}

const NONE: MachineBlocks = { machine: "", readingCoverage: "" };

/** The overview's own text, and its reading-coverage lines without their heading. */
export function splitCoverage(overview: string): { text: string; coverage: string } {
  const lines = overview.split("\n");
  const at = lines.findIndex((l) => l.trim() === COVERAGE_HEADING);
  if (at < 0) return { text: overview.trimEnd(), coverage: "" };
  return { text: lines.slice(0, at).join("\n").trimEnd(), coverage: lines.slice(at + 1).join("\n").trim() };
}

function overviewBlocks(root: PresentedIndexRow): MachineBlocks {
  const { text, coverage } = splitCoverage(root.content_md);
  return {
    machine: `${OVERVIEW_HEADING}\n${OVERVIEW_LEAD}\n\n### ${root.display_name}\n${text}`,
    readingCoverage: coverage ? `## READING COVERAGE (${root.display_name})\n${coverage}` : "",
  };
}

const machineLine = (root: PresentedIndexRow) => `- ${root.display_name} (equipment_key: ${root.equipment_key})`;

/**
 * In a teaching thread, its machine's overview; else by the space's indexes:
 * none, one, several with the session's remembered machine, or several.
 */
export async function machineBlocks(orgId: string, threadMachine: string | null, remembered: string | null): Promise<MachineBlocks> {
  if (threadMachine) {
    const root = await getSystemIndex(orgId, threadMachine);
    return root ? overviewBlocks(root) : NONE;
  }
  const roots = await listSystemIndexes(orgId);
  if (roots.length === 0) return NONE;
  if (roots.length === 1) return overviewBlocks(roots[0]);
  const chosen = remembered ? roots.find((r) => r.equipment_key === remembered) : undefined;
  if (chosen) {
    const blocks = overviewBlocks(chosen);
    const others = roots.filter((r) => r !== chosen).map(machineLine);
    return { ...blocks, machine: `${blocks.machine}\n\n${OTHERS_HEADING}\n${OTHERS_LEAD}\n${others.join("\n")}` };
  }
  return { machine: `${ALL_HEADING}\n${ALL_LEAD}\n${roots.map(machineLine).join("\n")}`, readingCoverage: "" };
}
