// Machine families and applicability.
export { machineScopeKeys, machineScope, linkGenerationToFamily, type GenerationLink } from "./scope";
export { validForOf, validForLine, type ValidFor } from "./validFor";
export { sameGeneration, generationTokens } from "./sameGeneration";
export {
  parseVersion,
  appliesTo,
  validForNote,
  applicableFirst,
  type CaseScope,
  type Verdict,
  type Applicability,
  type ValidForNote,
} from "./applicability";
