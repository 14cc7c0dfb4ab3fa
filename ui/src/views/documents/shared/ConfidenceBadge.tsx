// A confidence as a whole percent, green from 0.8, yellow from 0.5, red below;
// nothing when none is known.
export type ConfidenceLevel = "high" | "medium" | "low";

export const confidenceLevel = (c: number): ConfidenceLevel => (c >= 0.8 ? "high" : c >= 0.5 ? "medium" : "low");

export function ConfidenceBadge({ confidence }: { confidence: number | null | undefined }) {
  if (typeof confidence !== "number" || !Number.isFinite(confidence)) return null;
  const level = confidenceLevel(confidence);
  return (
    <span className={`confidence-badge ${level}`} data-level={level}>
      {Math.round(confidence * 100)}%
    </span>
  );
}
