// Retrieval inside a case in the window: the case-search and machine-model
// tools and the two framing tools in the registry, the frame and the
// pre-case mark behind the case tools' hooks, and the note indexing of
// entering a space.
import { toolRegistrations } from "../../foundation/shell/start/startHooks";
import { setTroubleshootingHooks } from "../cases";
import { similarCases } from "../caseSearch/cases/similarCases";
import { searchInvestigations } from "../caseSearch/cases/searchInvestigations";
import { getDocumentMap, readDocumentRegion } from "../caseSearch/documents/documentTools";
import { getIndexAreaTool } from "../caseSearch/documents/indexAreaTool";
import { registerNoteIndexing } from "../../foundation/workspace/indexWorkspaceNotes";
import { searchMaterialsTool } from "../caseSearch/tools/searchMaterialsTool";
import { clearFrameForTroubleshooting } from "../frames/clearFrameForTroubleshooting";
import { frameDesign, frameExplain } from "../frames/frameTools";
import { predict, upstreamCauses } from "../machineModel/causalWalkTools";
import { findPath, findRelated, traverseCausal } from "../machineModel/walkTools";
import { registerToolHandler } from "../tools/registry";
import type { ToolHandler } from "../tools/types";
import { takePreCaseRetrievalMark } from "./preCaseMark";

const HANDLERS: Readonly<Record<string, ToolHandler>> = {
  search_materials: searchMaterialsTool,
  search_investigations: searchInvestigations,
  similar_cases: similarCases,
  get_document_map: getDocumentMap,
  read_document_region: readDocumentRegion,
  get_index_area: getIndexAreaTool,
  find_related: findRelated,
  traverse_causal: traverseCausal,
  find_path: findPath,
  upstream_causes: upstreamCauses,
  predict,
  frame_design: frameDesign,
  frame_explain: frameExplain,
};

export const RETRIEVAL_TOOL_NAMES = Object.keys(HANDLERS);

/** Fills the registry with the handlers, and the case tools' hooks with the frame and the mark. */
export function installRetrievalTools(): void {
  for (const [name, handler] of Object.entries(HANDLERS)) registerToolHandler(name, handler);
  setTroubleshootingHooks({ clearFrameForTroubleshooting, takePreCaseRetrievalMark });
}

let registered = false;

/** Puts the tools into the start-up's list of tool registrations, once per window. */
export function registerRetrievalTools(): void {
  if (registered) return;
  registered = true;
  toolRegistrations.add(installRetrievalTools);
  registerNoteIndexing();
}
