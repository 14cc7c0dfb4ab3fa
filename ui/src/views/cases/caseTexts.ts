// The case views' texts. Those with values are functions, so a text and its
// filled-in form stay in one place.
import { CASE_GONE } from "../../assistant/cases";
import { counted } from "../../foundation/data";
import { cut } from "../../knowledge/text";

/** Cut to `max` characters with "..." at the cut. */
export const cutWithDots = (text: string, max: number): string => (text.length > max ? `${cut(text, max).trimEnd()}...` : text);

/** A stored word with its blanks back ("replaced_part" reads "replaced part"). */
export const withBlanks = (word: string): string => word.replace(/_/g, " ");

export const LIST_TEXTS = {
  filter: "Filter cases...",
  followUp: (n: number) => `Follow up (${n})`,
  open: (n: number) => `Open (${n})`,
  resolved: (n: number) => `Resolved (${n})`,
  none: "No cases yet. Describe a problem in chat and Zelt opens the case, or drop a manual in Knowledge so it can learn your machine first.",
  noMatch: (filter: string) => `No cases match "${filter}".`,
  recentlyDeleted: "Recently deleted",
  loading: "Loading cases...",
  failed: (message: string) => `Could not read the cases: ${message}`,
  stale: (days: number) => `No change for ${days} days: close it or carry it forward`,
  followUpDue: "Did the fix hold? Open the case to say",
  delete: "Delete",
  deleteQuestion: (title: string) => `Delete "${title}" and its sub-cases? Linked conversations are kept.`,
  deleteFailed: (message: string) => `Could not delete the case: ${message}`,
};

export const startFailed = (message: string) => `Could not start the investigation: ${message}`;

export const VIEW_TEXTS = {
  noCase: "No investigation selected.",
  loading: "Loading case...",
  otherSpace: "This case is in another space. Switch to that space to open it.",
  gone: CASE_GONE,
  readFailed: (message: string) => `Could not read the case: ${message}`,
  askColleague: "Ask a colleague",
  askColleagueTip: "Bring in a colleague who works on this machine. Their invitation opens this case.",
  critique: "Critique",
  critiquing: "Critiquing",
  critiqueTip: "A second model call: the strongest alternative, the weakest citation, the unstated assumption",
  resolve: "Resolve",
  reopen: "Reopen",
  editTitle: "Case title",
  editFailed: (message: string) => `Could not save the edit: ${message}`,
  dismiss: "Dismiss",
};

export const RESOLVE_TEXTS = {
  outcomes: [
    { outcome: "confirmed", label: "Confirmed fix" },
    { outcome: "partial", label: "Partial fix" },
    { outcome: "refuted", label: "Refuted" },
    { outcome: "inconclusive", label: "Inconclusive" },
  ] as const,
  causeQuestion: "Which hypothesis proved to be the cause?",
  cause: (id: string, claim: string) => `${id} ${cutWithDots(claim, 60)}`,
  noneOfThese: "Not one of these",
  back: "Back",
};

export const STATUS_TEXTS = {
  resolved: (outcome: string | null) => `Resolved (${outcome || "concluded"})`,
  open: "Open",
  started: " · started",
  by: (name: string) => ` by ${name},`,
  chat: " · talk to Zelt in the chat panel to work this case",
  solved: "Solved. A colleague who works on this machine would want to see how.",
  showColleague: "Show a colleague",
};

export const HEADER_TEXTS = {
  none: "No header yet: machine, serial, subsystem and the symptom signature make this case findable later.",
  fixHeld: (answer: string) => ` · Fix held: ${answer}`,
  edit: "Edit the case header",
  notSet: "Not set",
  cancel: "Cancel",
  save: "Save",
  saving: "Saving",
};

export const FOLLOW_UP_TEXTS = {
  question: (date: string | null) => `The fix was confirmed on ${date ?? "an earlier date"}. Did it hold?`,
  answers: [
    { answer: "yes", label: "Yes" },
    { answer: "partly", label: "Partly" },
    { answer: "no", label: "No" },
  ] as const,
  didNotHold: "Recorded. Reopen the case to work on it again.",
};

export const CRITIQUE_TEXTS = {
  heading: "Critique",
  address: "Ask Zelt to address it",
  failed: (message: string) => `The critique did not run: ${message}`,
  chatText: (critique: string) =>
    `A critique of this case:\n\n${critique}\n\nAddress each point: rule the alternative in or out, firm up or drop the weak citation, and write the assumption down or check it.`,
};

export const STALE_TEXTS = {
  prompt: (days: number) =>
    `No change for ${days} days. An open case keeps steering Zelt: close it, carry it forward, or record what it learned.`,
  close: "Close it",
  carry: "Carry it forward",
  record: "Record what it learned",
  recordChatText: "Record what this case has learned so far with record_to_knowledge_base, then tell me whether to close it.",
};

export const SECTION_TEXTS = {
  count: (label: string, n: number) => `${label} (${n})`,
  noFindings: "No findings yet. Evidence Zelt verifies will land here with citations.",
  deleteFinding: "Delete finding",
  deleteThisFinding: "Delete this finding?",
  deleteNamedFinding: (name: string) => `Delete ${name}'s finding?`,
  deleteFormerFinding: "Delete a former member's finding?",
  formerMember: "a former member",
  mechanisms: (n: number) => `Mechanism space (${n})`,
  staleMap: (reason: string) => `Map is stale (${reason}); Zelt re-maps before further retrieval.`,
  needs: (needs: readonly string[]) => `Needs: ${needs.join(" · ")}`,
  gateLog: (n: number) => `Outside the mechanism map (${n})`,
  gateLogLead:
    "Searches the gate let through without a current map: plain lookups, and the few searches a design or explanation question framed in this case may run.",
  gridNothingLinked: "Appears once findings are linked to hypotheses: which ones support, refute or leave each hypothesis untouched.",
  gridUnlinked: (n: number) => `${counted(n, "finding")} not linked to any hypothesis.`,
  gridEmptyCell: "·",
  noHypotheses: "Ranked hypotheses with causal chains appear once Zelt has enough evidence.",
  test: (test: string) => `Test: ${test}`,
  assumed: (text: string) => `assumed: ${text}`,
  assumedTip: "Inferred, not documented: Zelt proceeded on this assumption and flagged it",
  steps: (label: string, done: number, total: number) => `${label} (${done}/${total})`,
  noSteps: "Zelt orders checks by information gain over effort: cheap tree-splitting checks first.",
  effort: (effort: string) => `(${effort})`,
  deleteStep: "Delete step",
  deleteThisStep: "Delete this step?",
  subCases: (n: number) => `Sub-investigations (${n})`,
  noConclusion: "The conclusion accretes as the case progresses. At resolution, ask Zelt to draft the service report from this case.",
  orphan: (key: string) => `${key} (no longer in the workflow)`,
  emptySection: (purpose: string) => `${purpose.trim().replace(/\.+$/, "")}. Zelt records entries here as it learns them.`,
  nothingHere: "Nothing recorded here yet.",
  deleteEntry: "Delete entry",
  deleteThisEntry: "Delete this entry?",
};

/** The kind words of the gate log's entries. */
export function gateKindWord(kind: string): string {
  switch (kind) {
    case "lookup":
      return "Lookup";
    case "design":
      return "Design question framed";
    case "explain":
      return "Explanation framed";
    case "framed":
      return "Search under the frame";
    default:
      return "Search";
  }
}

/** How a gate log entry names the tool that searched. */
export function gateToolWord(tool: string): string {
  if (tool === "search_materials") return "search";
  if (tool === "search_kb") return "document search";
  return withBlanks(tool);
}
