// propose_hypotheses: the case's ranked hypotheses, replaced as a whole. The
// set must span distinct mechanism classes (three variations of one knob are
// one hypothesis), ids stay with their claims, and each hypothesis may link
// the findings that bear on it.
import { newId, nowIso } from "../../../foundation/data";
import { collapse, cut } from "../../../knowledge/text";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { clearFrame } from "../binding/troubleshootingHooks";
import { caseState } from "../model/caseState";
import { MECHANISM_CLASSES, type Finding, type FindingLink, type Hypothesis, type Investigation } from "../model/caseTypes";
import { appendHypothesisClassHistory, historyEntry } from "../model/classHistory";
import { linkTerms, withLink } from "../model/findingLinks";
import { assignHypothesisIds, stampHypothesis } from "../model/hypothesisIds";
import { rewriteFindings } from "../records/findings";
import { setHypotheses } from "../records/hypotheses";
import { caseChanged, isPlainObject, jsonArgument, onBoundCase, reread, textArgument, withModeNote } from "./caseTool";

const NAME = "propose_hypotheses";
export const MAX_HYPOTHESES = 6;
export const MAX_ASSUMPTIONS = 6;
export const ASSUMPTION_LIMIT = 200;
export const SPAN_TOP = 4;
export const SPAN_WANTED = 3;
const CLAIM_SHOWN = 60;

export const CASE_CONCLUDED = "This case is concluded. To work on it again, reopen it: open_investigation with its exact title.";
const EVIDENCE_SHAPE = '{"finding": 3, "relation": "supports", "strength": "strong"}';

interface Candidate {
  givenId?: string;
  hypothesis: Omit<Hypothesis, "id">;
  evidence: unknown;
}

/** A confidence as sent: missing is 0.5, "80%" and whole 2..100 are percentages, 0..1 as it is. */
export function readConfidence(value: unknown): number | null {
  if (value === undefined || value === null) return 0.5;
  if (typeof value === "string") {
    const text = value.trim();
    if (text.endsWith("%")) {
      const n = Number(text.slice(0, -1).trim());
      return text.length > 1 && Number.isFinite(n) ? clamp(n / 100) : null;
    }
    if (text === "" || !Number.isFinite(Number(text))) return null;
    return readConfidence(Number(text));
  }
  if (typeof value !== "number" || !Number.isFinite(value)) return null;
  if (value >= 0 && value <= 1) return value;
  if (Number.isInteger(value) && value >= 2 && value <= 100) return value / 100;
  return null;
}

const clamp = (n: number) => Math.min(1, Math.max(0, n));

function readCandidates(sent: unknown): Candidate[] | string {
  const parsed = jsonArgument(sent);
  if (!parsed.ok) return "hypotheses_json is not valid JSON";
  if (!Array.isArray(parsed.value) || parsed.value.length === 0) return "Provide a non-empty JSON array of hypotheses";
  const items = parsed.value.filter((h): h is Record<string, unknown> => isPlainObject(h) && typeof h.claim === "string" && h.claim.trim() !== "");
  if (items.length === 0) return 'Every hypothesis needs a "claim" string; none of the submitted items had one.';
  const candidates: Candidate[] = [];
  for (const item of items) {
    const claim = collapse(item.claim as string);
    const confidence = readConfidence(item.confidence);
    if (confidence === null)
      return `"${cut(claim, CLAIM_SHOWN)}": confidence must be a number from 0 to 1 (got ${JSON.stringify(item.confidence)}).`;
    const hypothesis: Omit<Hypothesis, "id"> = { claim, confidence: clamp(confidence) };
    const chain = textArgument(item.causal_chain);
    if (chain) hypothesis.causal_chain = chain;
    if ((MECHANISM_CLASSES as readonly unknown[]).includes(item.mechanism_class)) hypothesis.mechanism_class = item.mechanism_class as Hypothesis["mechanism_class"];
    if (Array.isArray(item.assumptions))
      hypothesis.assumptions = item.assumptions
        .flatMap((a) => (typeof a === "string" && a.trim() !== "" ? [cut(collapse(a), ASSUMPTION_LIMIT)] : []))
        .slice(0, MAX_ASSUMPTIONS);
    const test = textArgument(item.test);
    if (test) hypothesis.test = test;
    candidates.push({ givenId: textArgument(item.id) || undefined, hypothesis, evidence: item.evidence });
  }
  // Best first: a stable sort keeps the model's order among equal confidences.
  return candidates.sort((a, b) => b.hypothesis.confidence - a.hypothesis.confidence).slice(0, MAX_HYPOTHESES);
}

/** The span check over the top four: their distinct classes, unless a justification says one class holds it. */
export function validateHypothesisSpan(hypotheses: readonly Pick<Hypothesis, "mechanism_class">[], justification: string): string | null {
  const top = hypotheses.slice(0, SPAN_TOP);
  const classes = [...new Set(top.flatMap((h) => (h.mechanism_class ? [h.mechanism_class] : [])))];
  const wanted = justification ? 1 : Math.min(SPAN_WANTED, Math.max(1, top.length));
  if (classes.length >= wanted) return null;
  const missing = MECHANISM_CLASSES.filter((k) => !classes.includes(k)).slice(0, 5);
  const noun = classes.length === 1 ? "mechanism class" : "mechanism classes";
  return (
    `Hypothesis set too narrow: top ${top.length} span ${classes.length} ${noun} (${classes.length > 0 ? classes.join(", ") : "none tagged"}), need ${wanted}. ` +
    `Add mechanistically DISTINCT candidates from: ${missing.join(", ")}. ` +
    "Every hypothesis needs mechanism_class; resubmit with single_class_justification only if the problem provably lives in one class."
  );
}

interface LinkToAdd {
  findingUid: string | undefined;
  position: number;
  link: FindingLink;
}

/** The links a hypothesis's `evidence` asks for, or the refusal. */
function evidenceLinks(h: Hypothesis, evidence: unknown, findings: readonly Finding[]): LinkToAdd[] | string {
  if (evidence === undefined || evidence === null) return [];
  if (!Array.isArray(evidence)) return `${h.id}: evidence must be a list of ${EVIDENCE_SHAPE}`;
  if (evidence.length === 0) return [];
  if (findings.length === 0)
    return `${h.id}: this case has no findings yet, so evidence cannot link any; record them with record_finding first, or leave evidence out.`;
  const links: LinkToAdd[] = [];
  for (const item of evidence) {
    const record = isPlainObject(item) ? item : {};
    const ref = textArgument(record.finding).replace(/^F/i, "");
    const n = /^\d+$/.test(ref) ? Number(ref) : NaN;
    if (!(n >= 1 && n <= findings.length)) return `${h.id}: there is no finding F${ref}; this case has F1 to F${findings.length}.`;
    const terms = linkTerms(record);
    if ("error" in terms) return `${h.id}, F${n}: ${terms.error}`;
    const link: FindingLink = { hypothesis: h.id, ...terms };
    if (h.uid) link.hypothesis_uid = h.uid;
    links.push({ findingUid: findings[n - 1]!.uid, position: n - 1, link });
  }
  return links;
}

/** The links added to the findings now stored: by the finding's uid, else by its place. */
function addLinks(findings: Finding[], links: readonly LinkToAdd[], now: string): Finding[] {
  const next = [...findings];
  for (const { findingUid, position, link } of links) {
    const at = findingUid ? next.findIndex((f) => f.uid === findingUid) : position;
    if (at < 0 || at >= next.length) continue;
    next[at] = { ...withLink(next[at]!, link), updated_at: now };
  }
  return next;
}

/** Earlier hypotheses that findings link to and that this proposal leaves out. */
function droppedWithLinks(c: Investigation, kept: readonly Hypothesis[]): string[] {
  const keptIds = new Set(kept.map((h) => h.id));
  const linked = new Set(c.findings.flatMap((f) => (f.links ?? []).map((l) => l.hypothesis)));
  return c.hypotheses
    .filter((h) => linked.has(h.id) && !keptIds.has(h.id))
    .map((h) => `${h.id} (${cut(h.claim, CLAIM_SHOWN)}): its links stay on the findings but leave the grid; pass its id again to keep it`);
}

export function proposeHypotheses(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  return onBoundCase(NAME, ctx, async (c) => {
    const candidates = readCandidates(args.hypotheses_json);
    if (typeof candidates === "string") return toolFailure(NAME, candidates);
    if (c.status !== "active") return toolFailure(NAME, CASE_CONCLUDED);
    const justification = textArgument(args.single_class_justification);
    const span = validateHypothesisSpan(candidates.map((k) => k.hypothesis), justification);
    if (span) return toolFailure(NAME, span);

    const now = nowIso();
    const ids = assignHypothesisIds(
      candidates.map((k) => ({ givenId: k.givenId, claim: k.hypothesis.claim })),
      c.hypotheses,
      c.findings,
      c.classHistory,
    );
    const hypotheses = candidates.map((k, i) => stampHypothesis({ id: ids[i]!, ...k.hypothesis }, c.hypotheses, c.classHistory, ctx.userId, now, newId));
    const links: LinkToAdd[] = [];
    for (const [i, h] of hypotheses.entries()) {
      const found = evidenceLinks(h, candidates[i]!.evidence, c.findings);
      if (typeof found === "string") return toolFailure(NAME, found);
      links.push(...found);
    }

    const history = appendHypothesisClassHistory(c.classHistory, historyEntry(hypotheses, justification || null, now));
    await setHypotheses(c.id, hypotheses, history);
    if (links.length > 0) await rewriteFindings(c.id, (findings) => addLinks(findings, links, now));
    caseChanged();
    const modeNote = await clearFrame(ctx);

    const assumptions = hypotheses.reduce((n, h) => n + (h.assumptions?.length ?? 0), 0);
    const data: Record<string, unknown> = {
      saved: hypotheses.length,
      ids: hypotheses.map((h) => `${h.id}: ${cut(h.claim, CLAIM_SHOWN)}`),
      links_recorded: links.length,
      dropped_with_links: droppedWithLinks(c, hypotheses),
      classes: hypotheses.map((h) => h.mechanism_class ?? "untagged"),
      single_class_justification: justification || null,
    };
    if (assumptions > 0)
      data.note = `${assumptions} ${assumptions === 1 ? "assumption" : "assumptions"} flagged as inferred-not-documented; they render on the case rail and feed teaching questions.`;
    return toolSuccess(NAME, { ...withModeNote(data, modeNote), case_state: caseState(await reread(c.id)) });
  });
}
