// The calibration as a small square chart: confidence across, the share
// that proved right up, the diagonal where the two agree, one point per bin
// sized by its count and hollow below five hypotheses.
import type { CalibrationBin } from "../../../assistant/cases";
import { SOLID_FROM_POINTS } from "../../../quality";
import { CALIBRATION_TEXTS as T } from "./qualityTexts";

const SIZE = 160;
const PAD = 22;
const SPAN = SIZE - PAD - 8;

/** Where a share of 0 to 1 lies on an axis. */
const x = (share: number) => PAD + share * SPAN;
const y = (share: number) => SIZE - PAD - share * SPAN;

export const pointRadius = (count: number, largest: number): number => 3 + 4 * Math.sqrt(count / largest);

export function CalibrationChart({ bins }: { bins: readonly CalibrationBin[] }) {
  const filled = bins.filter((b) => b.count > 0 && b.shareRight !== null);
  const largest = Math.max(1, ...filled.map((b) => b.count));
  return (
    <svg className="quality-chart" viewBox={`0 0 ${SIZE} ${SIZE}`} width={SIZE} height={SIZE} role="img" aria-label={T.chart}>
      <line className="axis" x1={x(0)} y1={y(0)} x2={x(1)} y2={y(0)} />
      <line className="axis" x1={x(0)} y1={y(0)} x2={x(0)} y2={y(1)} />
      <line className="diagonal" x1={x(0)} y1={y(0)} x2={x(1)} y2={y(1)} strokeDasharray="3 3" />
      <text x={x(0)} y={SIZE - 8} textAnchor="middle">
        0
      </text>
      <text x={x(1)} y={SIZE - 8} textAnchor="end">
        100 %
      </text>
      <text x={PAD - 4} y={y(1) + 4} textAnchor="end">
        100
      </text>
      {filled.map((b) => (
        <circle
          key={b.from}
          className={b.count < SOLID_FROM_POINTS ? "point hollow" : "point"}
          cx={x(b.meanConfidence)}
          cy={y(b.shareRight ?? 0)}
          r={pointRadius(b.count, largest)}
        />
      ))}
    </svg>
  );
}
