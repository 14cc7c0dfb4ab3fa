// The critique: a second, skeptical model call over a case or a draft
// written from one, asked for the strongest alternative explanation, the
// weakest citation and the unstated assumption.
import { wsRead } from "../../../foundation/workspace";
import { completeText, type ModelProvider } from "../../../model";
import { htmlReadableText } from "../../reading/htmlReadableText";
import type { WorkflowProfile } from "../../../workflow/profile";
import type { Investigation } from "../model/caseTypes";
import { CASE_GONE, getInvestigation, listInvestigations } from "../records/caseRows";
import { caseContentLines, caseSummaryLines, type CaseBlockInput } from "./caseBlock";

export const CRITIQUE_INSTRUCTION = [
  "You review a hardware troubleshooting case, or a draft written from one, as a skeptical senior engineer who did not write it. Do not summarize it and do not praise it.",
  "Answer with exactly these three sections, each a few sentences, specific to this material:",
  "Strongest alternative explanation: the most plausible cause the author has not ruled out, and the one observation or test that would tell it apart from their leading explanation.",
  "Weakest citation: the claim that rests on the thinnest support (a citation that does not say what it is used for, an inference presented as a document fact, a value without a source, or a decisive claim with no citation), quoted, and what would make it solid.",
  "Unstated assumption: an assumption the conclusion depends on that is not written down, and how to check it.",
  "If the material is too thin for a section, say so in that section instead of inventing. Plain text, no emoji.",
].join("\n\n");

export const CRITIQUE_PURPOSE = "critique";
export const CRITIQUE_ANSWER_TOKENS = 8000;
export const DRAFT_CHARACTER_LIMIT = 40_000;
export const DRAFT_EXTENSIONS = [".htm", ".html", ".md", ".markdown", ".txt"] as const;

export const NOTHING_TO_CRITIQUE = "This case has no findings or hypotheses yet: there is nothing to critique.";

/** Why a case cannot be critiqued yet, or null. */
export const caseNotReady = (c: Pick<Investigation, "findings" | "hypotheses">): string | null =>
  c.findings.length === 0 && c.hypotheses.length === 0 ? NOTHING_TO_CRITIQUE : null;

export const isDraftFile = (path: string): boolean => DRAFT_EXTENSIONS.some((ext) => path.toLowerCase().endsWith(ext));

export interface ReviewMaterial {
  kind: "Case" | "Draft";
  title: string;
  text: string;
}

/** The case without the prompt's protocol, with what its hypotheses assume and the mechanisms it considered. */
export function caseForReview(input: CaseBlockInput): ReviewMaterial {
  const c = input.case;
  const lines = [...caseSummaryLines(c), ...caseContentLines(input)];
  const assumed = c.hypotheses.flatMap((h, i) => {
    const assumptions = h.assumptions ?? [];
    if (assumptions.length === 0 && !h.test) return [];
    return [`- hypothesis ${i + 1}${assumptions.length > 0 ? `, assumed: ${assumptions.join("; ")}` : ""}${h.test ? `, its test: ${h.test}` : ""}`];
  });
  if (assumed.length > 0) lines.push("What the hypotheses state they assume, and how they are tested:", ...assumed);
  const map = c.mechanismMap;
  if (map && map.mechanisms.length > 0) {
    lines.push(`Mechanisms considered${map.stale_reason ? ` (the map went stale: ${map.stale_reason})` : ""}:`);
    for (const m of map.mechanisms) lines.push(`- ${m.mechanism_class}: ${m.description}`);
  }
  return { kind: "Case", title: c.title, text: lines.join("\n") };
}

const fileName = (path: string) => path.split("/").filter(Boolean).pop() ?? path;

function markdownTitle(text: string): string | null {
  const heading = /^#\s+(.+)$/m.exec(text);
  return heading ? heading[1]!.trim() : null;
}

/** A workspace draft's title and text (an HTML page as its readable text), cut at 40,000 characters. */
export async function draftForReview(path: string, space: string): Promise<ReviewMaterial> {
  const { content } = await wsRead(path, space);
  const isHtml = /\.html?$/i.test(path);
  const readable = isHtml ? await htmlReadableText(content) : null;
  const text = readable ? readable.text : content;
  const title = (readable ? readable.title : markdownTitle(content)) || fileName(path);
  const cutText = text.length > DRAFT_CHARACTER_LIMIT ? `${text.slice(0, DRAFT_CHARACTER_LIMIT)}\n[cut at ${DRAFT_CHARACTER_LIMIT} characters]` : text;
  return { kind: "Draft", title, text: cutText };
}

/**
 * The material of a stored case, or why it cannot be critiqued: the case is
 * gone, or holds nothing to read yet.
 */
export async function caseMaterial(id: string, profile: WorkflowProfile): Promise<ReviewMaterial | string> {
  const c = await getInvestigation(id);
  if (!c) return CASE_GONE;
  const notReady = caseNotReady(c);
  if (notReady) return notReady;
  return caseForReview({ case: c, subCases: await listInvestigations(c.orgId, c.id), profile });
}

/** Asks the model for the critique; rejects with the model's failure. */
export function runCritique(provider: ModelProvider, material: ReviewMaterial, signal?: AbortSignal): Promise<string> {
  return completeText(
    provider,
    {
      purpose: CRITIQUE_PURPOSE,
      system: CRITIQUE_INSTRUCTION,
      user: `${material.kind}: ${material.title}\n\n${material.text}`,
      maxTokens: CRITIQUE_ANSWER_TOKENS,
      strict: true,
    },
    signal,
  );
}
