// How well the assistant's hypothesis confidences held, from the space's
// closed cases: each case confirmed with its cause named gives one point per
// ranked hypothesis of the first ranking that held the cause (or of the first
// ranking when none did), binned by confidence.
import { calibrationBins, calibrationPoints, type CalibrationBin, type CalibrationPoint } from "../assistant/cases";
import { readHeader } from "../assistant/cases/model/header";
import { readCalibration } from "../assistant/cases/model/readMembers";
import { bridgeDb, inSpace } from "../foundation/data";

export const CHART_FROM_CASES = 10;
export const SOLID_FROM_POINTS = 5;

export interface CalibrationSummary {
  /** Closed cases whose fix did not fail and that carry rankings. */
  casesWithData: number;
  /** Cases that gave points. */
  cases: number;
  points: CalibrationPoint[];
  bins: CalibrationBin[];
}

export function summarizeCalibration(cases: readonly { calibration: unknown; header: unknown }[]): CalibrationSummary {
  const points: CalibrationPoint[] = [];
  let casesWithData = 0;
  let counted = 0;
  for (const c of cases) {
    const calibration = readCalibration(c.calibration);
    if (!calibration || readHeader(c.header).fix_held === "no") continue;
    casesWithData++;
    const own = calibrationPoints(calibration);
    if (own.length > 0) counted++;
    points.push(...own);
  }
  return { casesWithData, cases: counted, points, bins: calibrationBins(points) };
}

export async function loadCalibration(space: string): Promise<CalibrationSummary> {
  const rows = await bridgeDb
    .selectFrom("investigations")
    .select(["calibration", "header"])
    .where((eb) => inSpace(eb, "org_id", space))
    .where("status", "!=", "active")
    .where("calibration", "is not", null)
    .execute();
  return summarizeCalibration(rows);
}
