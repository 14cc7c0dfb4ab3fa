// The compact text that stands for a tool's answer in every later turn and in
// session summaries: one digester per tool whose answer has a known shape,
// the shrunk JSON for the rest.
import { digestCases, digestCritique } from "./caseDigests";
import { digestDocumentMap, digestIndexArea } from "./documentDigests";
import { digestDraftPart, isDraftPart } from "./draftDigest";
import { digestAnyResult } from "./genericDigest";
import { digestDocumentRegion, digestNodeDetail, digestSearchKb } from "./knowledgeDigests";
import { digestSearchMaterials } from "./materialDigests";
import { digestProcedure } from "./procedureDigest";
import { digestRunPython } from "./runPythonDigest";
import { digestPredict, digestUpstreamCauses } from "./walkDigests";

const DIGESTERS: Readonly<Record<string, (data: unknown) => string>> = {
  critique: digestCritique,
  search_kb: digestSearchKb,
  search_materials: digestSearchMaterials,
  get_kb_node_detail: digestNodeDetail,
  get_document_map: digestDocumentMap,
  get_index_area: digestIndexArea,
  read_document_region: digestDocumentRegion,
  similar_cases: digestCases,
  search_investigations: digestCases,
  upstream_causes: digestUpstreamCauses,
  predict: digestPredict,
  get_procedure: digestProcedure,
  run_python: digestRunPython,
};

const DRAFTING_TOOLS = new Set(["write_workspace_file", "append_workspace_file"]);

export function digestToolResult(toolName: string, data: unknown): string {
  if (DRAFTING_TOOLS.has(toolName) && isDraftPart(data)) return digestDraftPart(data);
  const digester = Object.hasOwn(DIGESTERS, toolName) ? DIGESTERS[toolName] : digestAnyResult;
  try {
    return digester(data);
  } catch (e) {
    // An answer of an unexpected shape still gets a digest.
    console.warn(`[tools] the digest of ${toolName} failed`, e);
    return digestAnyResult(data);
  }
}
