// The one set of rules every proposed link passes: models often say that an
// error causes its correction or that a figure causes something, so a link is
// kept, retyped, reversed or refused, and the reason goes with it.
import {
  ACTION_TYPES,
  FAULT_TYPES,
  actingAgainst,
  actsAsCorrection,
  corrects,
  expandAcronym,
  isCorrection,
  isDisplay,
  isFault,
  mentions,
  type JudgedNode,
} from "./wordClasses";

export interface LinkProposal {
  type: string;
  rationale?: string | null;
  source: JudgedNode;
  target: JudgedNode;
  /** Whether an end belongs to the machine at hand; null when no machine is in question. */
  inMachine: boolean | null;
}

export type RuleAction = "keep" | "retype" | "reverse" | "refuse";

export interface RuleVerdict {
  action: RuleAction;
  /** The type to write; null for a refusal. */
  to: string | null;
  reason: string;
  sure: boolean;
}

const typeWords = (type: string) => type.replace(/_/g, " ");
const quoted = (title: string) => `"${title}"`;
const verdict = (action: RuleAction, to: string | null, reason: string, sure: boolean): RuleVerdict => ({ action, to, reason, sure });

function causesRule(p: LinkProposal): RuleVerdict | null {
  const s = expandAcronym(p.source);
  const t = expandAcronym(p.target);
  const S = quoted(p.source.title);
  const T = quoted(p.target.title);
  if (isCorrection(t) && isFault(s) && corrects(t, s))
    return verdict("reverse", "mitigates", `${T} corrects ${S}; it is not caused by it`, true);
  if (isCorrection(s) && isFault(t) && corrects(s, t))
    return verdict("retype", "mitigates", `${S} is a correction of ${T}, not its cause`, true);
  if (isDisplay(s) || isDisplay(t))
    return verdict("retype", "references", "a figure, table or section shows something; it is not caused", true);
  if (ACTION_TYPES.has(t.node_type))
    return verdict("retype", "requires", `a condition calls for a ${typeWords(t.node_type)}; it does not cause it`, true);
  if (actsAsCorrection(t) && isFault(s) && mentions(t, s))
    return verdict("reverse", "mitigates", `the text of ${T} describes correcting ${S}`, false);
  if (actsAsCorrection(s) && mentions(s, t))
    return verdict("retype", "mitigates", `the text of ${S} describes correcting ${T}`, false);
  if (actingAgainst(p.rationale ?? "")) return verdict("retype", "mitigates", "its reason describes acting against the target", false);
  return null;
}

export function ruleLink(p: LinkProposal): RuleVerdict {
  const { type, source, target } = p;
  if (p.inMachine === false) return verdict("refuse", null, "neither end belongs to this machine", true);
  if (type === "causes") {
    const ruled = causesRule(p);
    if (ruled) return ruled;
  }
  if ((type === "mitigates" || type === "resolves") && FAULT_TYPES.has(source.node_type)) {
    if (ACTION_TYPES.has(target.node_type) || isCorrection(target))
      return verdict("reverse", type, `${quoted(target.title)} acts on ${quoted(source.title)}, not the other way round`, true);
    const what = type === "mitigates" ? "mitigate" : "resolve";
    return verdict("retype", "related", `a ${typeWords(source.node_type)} does not ${what} anything`, true);
  }
  if ((type === "part_of" || type === "contains") && (FAULT_TYPES.has(source.node_type) || FAULT_TYPES.has(target.node_type)))
    return verdict("retype", "related", "an error or a defect is not a part of the machine", true);
  if (type === "measured_by") {
    if (isDisplay(source) || isDisplay(target))
      return verdict("retype", "references", "a figure or table shows a measurement; nothing is measured by it", true);
    if (FAULT_TYPES.has(target.node_type))
      return verdict("retype", "related", `nothing is measured by a ${typeWords(target.node_type)}`, true);
  }
  return verdict("keep", type, "", true);
}

export interface RuledLink {
  /** The type to write; null when the link is refused. */
  type: string | null;
  /** Whether the ends are swapped. */
  reverse: boolean;
  /** Why the rules changed or refused it; "" when they did not. */
  note: string;
  ruled: boolean;
}

/** What to write for a proposal: a verdict that is not sure leaves the link as proposed. */
export function applyLinkRule(p: LinkProposal): RuledLink {
  const v = ruleLink(p);
  if (v.action === "refuse") return { type: null, reverse: false, note: v.reason, ruled: false };
  if (v.action === "keep" || !v.sure) return { type: p.type, reverse: false, note: "", ruled: false };
  if (v.action === "retype") return { type: v.to, reverse: false, note: `Retyped from ${p.type}: ${v.reason}.`, ruled: true };
  return { type: v.to, reverse: true, note: `Reversed from "${p.type}": ${v.reason}.`, ruled: true };
}
