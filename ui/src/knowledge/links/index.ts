// Knowledge links: the rules every proposed link passes, the checked write,
// a person's correction, and the links resolved after a read.
export * from "./wordClasses";
export { ruleLink, applyLinkRule, type LinkProposal, type RuleVerdict, type RuleAction, type RuledLink } from "./ruleLink";
export { loadEnds, inScope, type LinkEnd } from "./ends";
export { insertLinkOnce, findLink, type NewLink } from "./linkRows";
export { writeCheckedLink, type CheckedLink, type CheckedWrite } from "./writeCheckedLink";
export { correctLink, type LinkCorrection, type CorrectionOutcome } from "./correctLink";
export { resolveDocumentLinks, type DocumentLinkResolution } from "./resolveDocumentLinks";
