// Teaching: the per-machine ledger of what the engineer taught and the taught
// context made from it; the clarify flows and the propagation that spread a
// teaching through the machine model; and the machine's teaching thread.
// The flows call the reading pipeline, so the pipeline and the System Index
// take the ledger, the canonical key and the taught context from their own
// files, not from here.
export { resolveCanonicalKey } from "./canonicalKey";
export {
  recordTeachingEvent,
  appendTeachingEvent,
  currentTaughtVersion,
  listTeachingEvents,
  type TeachingKind,
  type TeachingPayload,
  type TeachingEventInput,
  type TeachingEvent,
} from "./ledger";
export { renderTaughtContext, buildTaughtContext, TAUGHT_CONTEXT_MAX_CHARS } from "./taughtContext";
export { stampNodesTaughtVersion, saveVerifiedFact, type VerifiedFact } from "./taughtNodes";
export { propagateTeaching, RE_READ_MAX_PAGES, RE_READ_SECTION, type TeachingPropagation, type PropagationResult } from "./propagateTeaching";
export { answerClarifyQuestion, correctClarifyQuestion, dismissClarifyQuestion, type ClarifyTarget, type ClarifyResult } from "./clarifyQuestions";
export * from "./thread";
export { registerTeaching } from "./registerTeaching";
