// Concluding a case and scoring the confidence it showed on the way: the
// calibration record written at the conclusion, its points and bins for the
// knowledge-quality view, and when a confirmed fix is due a follow-up.
import { parseTimestamp } from "../../../foundation/data/conventions/time";
import { cut } from "../../../knowledge/text";
import type { Calibration, Investigation, Outcome, ReadHypothesis } from "./caseTypes";
import { rankingsOf } from "./classHistory";

const CALIBRATION_CLAIM_LIMIT = 160;
const DAY_MS = 86_400_000;
export const FOLLOW_UP_FROM_DAYS = 30;
export const FOLLOW_UP_TO_DAYS = 90;

export type ConcludedBy = "agent" | "user";

const isConcluded = (c: Pick<Investigation, "status">): boolean => c.status !== "active";

/** The cause the user named on the case page, when the case is concluded as confirmed; else null. */
export function causeNamedByUser(c: Pick<Investigation, "status" | "outcome" | "calibration">): string | null {
  if (!isConcluded(c) || c.outcome !== "confirmed") return null;
  const cal = c.calibration;
  return cal && cal.confirmed_by === "user" && cal.confirmed ? cal.confirmed : null;
}

export interface ConcludingFields {
  outcome: Outcome;
  status: "concluded";
  concluded_at: string;
  calibration: Calibration;
}

/**
 * What concluding with an outcome writes. A case already concluded with the
 * same outcome keeps its conclusion time; one already confirmed keeps the
 * cause its calibration names (and who named it) unless another is named.
 */
export function concludingFields(
  c: Pick<Investigation, "status" | "outcome" | "concludedAt" | "calibration" | "hypotheses" | "classHistory">,
  outcome: Outcome,
  confirmedHypothesis: string | null,
  by: ConcludedBy,
  now: string,
): ConcludingFields {
  const sameOutcome = isConcluded(c) && c.outcome === outcome;
  let confirmed: string | null = outcome === "confirmed" ? confirmedHypothesis : null;
  let confirmedBy: ConcludedBy | undefined = confirmed ? by : undefined;
  const kept = c.calibration;
  if (outcome === "confirmed" && isConcluded(c) && c.outcome === "confirmed" && kept?.confirmed && (!confirmed || confirmed === kept.confirmed)) {
    confirmed = kept.confirmed;
    confirmedBy = kept.confirmed_by ?? confirmedBy;
  }
  const calibration: Calibration = {
    at: now,
    outcome,
    confirmed,
    hypotheses: finalRanking(c.hypotheses),
    rankings: rankingsOf(c.classHistory),
  };
  if (confirmedBy && confirmed) calibration.confirmed_by = confirmedBy;
  return { outcome, status: "concluded", concluded_at: sameOutcome && c.concludedAt ? c.concludedAt : now, calibration };
}

const finalRanking = (hypotheses: readonly ReadHypothesis[]) =>
  hypotheses.map((h, i) => ({
    id: h.id,
    claim: cut(h.claim, CALIBRATION_CLAIM_LIMIT),
    confidence: h.confidenceUnknown ? null : h.confidence,
    rank: i + 1,
  }));

export interface CalibrationPoint {
  confidence: number;
  right: boolean;
}

/**
 * One point per ranked hypothesis of a case confirmed with a cause: with the
 * cause "none" every hypothesis of the first ranking was wrong; otherwise the
 * first ranking (earlier ones, then the final one) that holds the cause counts.
 */
export function calibrationPoints(calibration: Calibration | null): CalibrationPoint[] {
  if (!calibration || calibration.outcome !== "confirmed" || !calibration.confirmed) return [];
  const cause = calibration.confirmed;
  const rankings = [...calibration.rankings.map((r) => r.hypotheses), calibration.hypotheses.map((h) => ({ id: h.id, confidence: h.confidence }))];
  const ranking = cause === "none" ? rankings[0] : rankings.find((r) => r.some((h) => h.id === cause));
  return (ranking ?? []).flatMap((h) =>
    typeof h.confidence === "number" && Number.isFinite(h.confidence)
      ? [{ confidence: Math.min(1, Math.max(0, h.confidence)), right: cause !== "none" && h.id === cause }]
      : [],
  );
}

export interface CalibrationBin {
  from: number;
  to: number;
  count: number;
  /** The mean confidence of the bin's points; the bin's middle when empty. */
  meanConfidence: number;
  /** The share of right points; null when empty. */
  shareRight: number | null;
}

export const CALIBRATION_BIN_COUNT = 5;

/** The points in five bins of 0.2; a confidence of 1 falls in the last. */
export function calibrationBins(points: readonly CalibrationPoint[]): CalibrationBin[] {
  const bins = Array.from({ length: CALIBRATION_BIN_COUNT }, (_, i) => ({ from: i / 5, to: (i + 1) / 5, sum: 0, right: 0, count: 0 }));
  for (const p of points) {
    const bin = bins[Math.min(4, Math.floor(p.confidence * 5))]!;
    bin.count++;
    bin.sum += p.confidence;
    if (p.right) bin.right++;
  }
  return bins.map((b) => ({
    from: b.from,
    to: b.to,
    count: b.count,
    meanConfidence: b.count > 0 ? b.sum / b.count : (b.from + b.to) / 2,
    shareRight: b.count > 0 ? b.right / b.count : null,
  }));
}

/**
 * Whether to ask if the fix held: a case concluded as confirmed 30 to 90 whole
 * days ago, whose answer is not recorded or was recorded before the conclusion.
 */
export function fixFollowUpDue(c: Pick<Investigation, "status" | "outcome" | "concludedAt" | "header">, now: Date = new Date()): boolean {
  if (!isConcluded(c) || c.outcome !== "confirmed") return false;
  const concluded = parseTimestamp(c.concludedAt);
  if (!concluded) return false;
  const days = wholeDaysBetween(concluded, now);
  if (days < FOLLOW_UP_FROM_DAYS || days > FOLLOW_UP_TO_DAYS) return false;
  if (!c.header.fix_held) return true;
  const checked = parseTimestamp(c.header.fix_checked_at);
  return !checked || checked.getTime() < concluded.getTime();
}

/** Whole days from `from` to `to`. */
export const wholeDaysBetween = (from: Date, to: Date): number => Math.floor((to.getTime() - from.getTime()) / DAY_MS);
