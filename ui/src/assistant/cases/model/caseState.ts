// The case at a glance, carried by most case tools' answers so the model
// sees what the case holds after each write without reading it again.
import { cut } from "../../../knowledge/text";
import type { Investigation } from "./caseTypes";

export interface CaseState {
  title: string;
  status: string;
  findings_total: number;
  mechanism_map: { classes: string[]; stale_reason: string | null; open_knowledge_needs: string[] } | null;
  hypotheses: { id: string; claim: string; mechanism_class: string | null; confidence: number; assumptions: number }[];
  steps_done: number;
  steps_total: number;
}

const SHOWN_HYPOTHESES = 6;
const SHOWN_NEEDS = 8;
const CLAIM_LIMIT = 120;

export function caseState(c: Investigation): CaseState {
  const map = c.mechanismMap;
  return {
    title: c.title,
    status: c.status,
    findings_total: c.findings.length,
    mechanism_map: map
      ? {
          classes: [...new Set(map.mechanisms.map((m) => m.mechanism_class))],
          stale_reason: map.stale_reason ?? null,
          open_knowledge_needs: map.mechanisms.flatMap((m) => m.knowledge_needs).slice(0, SHOWN_NEEDS),
        }
      : null,
    hypotheses: c.hypotheses.slice(0, SHOWN_HYPOTHESES).map((h) => ({
      id: h.id,
      claim: cut(h.claim, CLAIM_LIMIT),
      mechanism_class: h.mechanism_class ?? null,
      confidence: h.confidence,
      assumptions: h.assumptions?.length ?? 0,
    })),
    steps_done: c.steps.filter((s) => s.done).length,
    steps_total: c.steps.length,
  };
}
