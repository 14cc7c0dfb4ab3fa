// What the gate tells the model: why a search is refused inside a case, and
// the two ways a search may still run before the mechanism map exists.
import { MECHANISM_CLASSES } from "../cases";
import { MAX_GATE_LOG } from "./gateLog";

/** The narrow tools that stay open inside an unmapped case. */
export const LOOKUP_TOOLS = ["get_kb_node_detail", "get_document_map", "read_document_region", "get_index_area"] as const;

/** Searches a frame carries in an unmapped case, per conversation and frame. */
export const MAX_FRAMED_SEARCHES = 6;

/** Lookups from which the gate reminds the model that lookups are not diagnosis. */
export const LOOKUP_NOTE_FROM = 3;

export function gateText(staleReason: string | null): string {
  const state = staleReason ? `The mechanism map went stale: ${staleReason}.` : "This case has no mechanism map yet.";
  return (
    `${state} Call map_mechanisms first: enumerate candidate mechanisms from first principles across DISTINCT classes ` +
    `(${MECHANISM_CLASSES.join(", ")}), each with its knowledge_needs. Hypotheses drive searches, never the reverse. ` +
    `Lookup tools (${LOOKUP_TOOLS.join(", ")}) remain available for targeted needs.`
  );
}

export const LOOKUP_EXCEPTION =
  "A plain lookup that is not diagnosing this case (a spec, a value, where something is) may pass lookup with the question; it runs and is logged on the case.";

export const FRAME_EXCEPTION =
  "A design decision or an explanation is framed with frame_design or frame_explain, which lets a few searches run; choosing a remedy for a fault not yet diagnosed is diagnosis, not design.";

export const FULL_LOG_REFUSAL = `This case's record of searches made without a mechanism map is full (${MAX_GATE_LOG} entries). Map the mechanisms (map_mechanisms) to search further.`;

export const lookupNote = (count: number): string =>
  `That is ${count} lookups in this case without a mechanism map. Lookups are for plain facts; if you are diagnosing the case, map the mechanisms now (map_mechanisms).`;

export function frameSpentRefusal(noun: string, tool: string): string {
  return (
    `The ${noun} frame has carried ${MAX_FRAMED_SEARCHES} searches in this case without a mechanism map. ` +
    `If the question has turned to diagnosing the fault, map the mechanisms (map_mechanisms); to go on with the ${noun} question, frame it again (${tool}).`
  );
}
