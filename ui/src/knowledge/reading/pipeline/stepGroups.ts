// How the documents view groups a job's step texts: the synthesis steps as
// "Processing", everything after the deep reads as "Organizing knowledge",
// the end of the reading budget as what stays to read, any other step as it is.
const PROCESSING = ["Summarizing", "Saving structure map"];
const ORGANIZING = [
  "Connecting knowledge",
  "Updating the System Index",
  "System Index update failed",
  "Filing into the machine model",
  "Indexing for search",
  "Consolidating",
  "Enriched existing knowledge",
  "Knowledge already extracted",
];

const BUDGET = "Budget reached";

/** A document's latest job is polled this often while it runs or waits. */
export const JOB_POLL_MS = 1500;

export function stepGroup(step: string): string {
  if (PROCESSING.some((p) => step.startsWith(p))) return "Processing";
  if (ORGANIZING.some((p) => step.startsWith(p))) return "Organizing knowledge";
  if (step.startsWith(BUDGET)) return "Remaining sections readable on demand";
  return step;
}
