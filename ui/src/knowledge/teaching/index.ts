// The teaching ledger and the taught context made from it.
export { resolveCanonicalKey } from "./canonicalKey";
export {
  recordTeachingEvent,
  currentTaughtVersion,
  listTeachingEvents,
  type TeachingKind,
  type TeachingPayload,
  type TeachingEventInput,
  type TeachingEvent,
} from "./ledger";
export { renderTaughtContext, buildTaughtContext, TAUGHT_CONTEXT_MAX_CHARS } from "./taughtContext";
export { stampNodesTaughtVersion, saveVerifiedFact, type VerifiedFact } from "./taughtNodes";
