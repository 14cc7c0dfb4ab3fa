// What the Knowledge quality page says.
import { counted as plural } from "../../../foundation/data";
import { lookupToolWord } from "./lookupToolWords";
const quoted = (s: string) => `"${s}"`;

export const QUALITY_TEXTS = {
  title: "Knowledge quality",
  hint: "Is the agent finding what it should?",
} as const;

export const RETRIEVAL_TEXTS = {
  title: "Retrieval check",
  hint: "Test questions go through the same search the agent uses, and each is scored by where the right fact ranks. Run it after importing documents or changing the knowledge base, and compare with earlier runs.",
  none: "No test questions yet.",
  count: (n: number, own: number) => `${plural(n, "test question", "test questions")}${own > 0 ? `, ${own} of them yours` : ""}.`,
  make: "Make test questions",
  refresh: "Refresh generated questions",
  making: "Making questions",
  run: "Run check",
  running: "Running",
  note: "Generated questions come from your knowledge, verified facts first, asked by what each fact says rather than its title. Questions you write into the list yourself are kept when the generated ones are refreshed.",
  result: (top5: number, total: number, top10: number) =>
    `Found in the top 5: ${top5} of ${total} (${percentOf(top5, total)} %). In the top 10: ${top10} (${percentOf(top10, total)} %).`,
  before: (before: number, now: number) => ` · top 5 was ${before} before (${now - before >= 0 ? "+" : ""}${now - before})`,
  missed: "Not found in the top 10",
  first20: " (first 20)",
  earlier: "Earlier runs",
  earlierRun: (top5: number, top10: number, total: number) => `top 5 ${top5}/${total}, top 10 ${top10}/${total}`,
} as const;

/** A share as a whole percent; 0 for nothing to share. */
export const percentOf = (part: number, whole: number): number => (whole > 0 ? Math.round((part / whole) * 100) : 0);

const relation = (type: string) => type.replace(/_/g, " ");

export const LINK_TEXTS = {
  title: "Link check",
  hint: "Checks every stored link with the rules new links now follow: a problem recorded as the cause of its own correction, a relation its two ends cannot have. Changes the rules are sure of start ticked. The ones read from a node's text or a link's reason, and links between two different machines, start unticked: check them first. Nothing changes until you apply, each change keeps the link as it was in Versions, and a changed link counts as Zelt's inference, not as read in a document.",
  check: "Check links",
  again: "Check again",
  checking: "Checking links",
  removal: (from: string, rel: string, to: string) => `${quoted(from)} ${relation(rel)} ${quoted(to)}: remove`,
  change: (from: string, rel: string, to: string, now: string, reverse: boolean) =>
    `${quoted(from)} ${relation(rel)} ${quoted(to)} becomes ${reverse ? `${quoted(to)} ${relation(now)} ${quoted(from)}` : `${quoted(from)} ${relation(now)} ${quoted(to)}`}`,
  because: (reason: string, sure: boolean) => `Because ${reason}.${sure ? "" : " Check before applying."}`,
  apply: (n: number) => `Apply ${plural(n, "change", "changes")}`,
  none: "Every stored link passes.",
  more: (n: number) => `Showing the first 300 of ${n}. Apply these, then check again for the rest.`,
} as const;

export const FILING_TEXTS = {
  title: "Filing check",
  hint: "Lists knowledge filed where its kind does not belong: a hardware part under a process or defect topic, a document's version history under a part of the machine. New filings already follow these rules. Nothing changes until you unfile, and each node as it was stays in Versions.",
  check: "Check filings",
  again: "Check again",
  checking: "Checking filings",
  row: (title: string, type: string, area: string) => `${quoted(title)} (${type}) under ${area}`,
  because: (reason: string, byUser: boolean) => `Because ${reason}.${byUser ? " You placed, taught or verified it: check before unfiling." : ""}`,
  unfile: (n: number) => `Unfile ${n}`,
  none: "Everything filed fits where it is.",
  more: (n: number) => `Showing the first 300 of ${n}. Unfile these, then check again for the rest.`,
} as const;

export const LOOKUP_TEXTS = {
  title: "Failed lookups",
  hint: "Names, areas and searches the agent looked up without finding anything. Each one points at something the knowledge base is missing or files under another name. Kept on this machine only.",
  none: "None recorded.",
  count: (tool: string, n: number) => `${lookupToolWord(tool)} ${n}`,
  where: (tool: string, kind: string) => `${lookupToolWord(tool)}, ${kind}`,
  clear: "Clear the list",
} as const;

export const CALIBRATION_TEXTS = {
  title: "Calibration",
  hint: "Whether the agent's confidence means what it says: of the hypotheses it gave 60 %, about 60 % should prove right. A case counts once it is closed as a confirmed fix and its cause is named (one of the hypotheses, or none of them); the ranking scored is the first one that held the cause. Computed on this machine; nothing is sent.",
  noCases: "No case has been closed with its rankings yet. Each case closed from now on can add to this.",
  noCause: "None of the closed cases names its cause yet. When you close a case as a confirmed fix, say which hypothesis proved to be the cause, or that none did.",
  bin: (from: number, to: number) => `${from} to ${to} %`,
  noneYet: "none yet",
  right: (right: number, count: number, share: number) => `${right} of ${count} right (${share} %)`,
  points: (points: number, cases: number) => `${plural(points, "hypothesis", "hypotheses")} from ${plural(cases, "closed case", "closed cases")}.`,
  tooFew: "Too few closed cases to judge yet: the chart appears at 10.",
  hollow: "A hollow point is a bin with fewer than 5 hypotheses; read it as a direction.",
  chart: "Calibration chart",
} as const;

export const CONFLICT_TEXTS = {
  title: "Expert statements in conflict",
  hint: "What a person said, recorded as an expert statement, that a document read later contradicts. Zelt does not decide which is right: keep the statement when the person knows better for this machine, or retire it when the document is right.",
  none: "No statement is contradicted by a document.",
  claim: (claim: string) => quoted(claim.length > 300 ? `${claim.slice(0, 300)}...` : claim),
  evidence: (document: string, text: string) => `${document}: ${text}`,
  retire: "Retire the statement",
  keep: "Keep the statement",
  retired: "Retired: it no longer comes up in search.",
  kept: "Kept: search still shows it, with the disagreement.",
  failed: (message: string) => `Could not save that: ${message}`,
} as const;
