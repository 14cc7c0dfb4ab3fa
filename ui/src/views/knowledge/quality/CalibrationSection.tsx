// The calibration of the assistant's hypothesis confidences against the
// space's closed cases: a table of five bins and, from ten cases, the chart.
import { useQuery } from "@tanstack/react-query";

import { errorText } from "../../../foundation/native";
import { CHART_FROM_CASES, loadCalibration } from "../../../quality";
import { Section } from "../../settings/parts";
import { CalibrationChart } from "./CalibrationChart";
import { qualityKeys, useQuality } from "./qualityParts";
import { CALIBRATION_TEXTS as T, percentOf } from "./qualityTexts";

export function CalibrationSection() {
  const { space } = useQuality();
  const summary = useQuery({ queryKey: qualityKeys.calibration(space), queryFn: () => loadCalibration(space) });
  const s = summary.data;
  return (
    <Section title={T.title} hint={T.hint}>
      {summary.isError && <p className="quality-error">{errorText(summary.error)}</p>}
      {s && s.points.length === 0 && <p>{s.casesWithData === 0 ? T.noCases : T.noCause}</p>}
      {s && s.points.length > 0 && (
        <div className="quality-calibration">
          <div>
            <table className="quality-table">
              <tbody>
                {s.bins.map((b) => {
                  const right = Math.round((b.shareRight ?? 0) * b.count);
                  return (
                    <tr key={b.from}>
                      <th scope="row">{T.bin(Math.round(b.from * 100), Math.round(b.to * 100))}</th>
                      <td>{b.count === 0 ? T.noneYet : T.right(right, b.count, percentOf(right, b.count))}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
            <p className="muted quality-calibration-note">
              {T.points(s.points.length, s.cases)} {s.cases < CHART_FROM_CASES ? T.tooFew : T.hollow}
            </p>
          </div>
          {s.cases >= CHART_FROM_CASES && <CalibrationChart bins={s.bins} />}
        </div>
      )}
    </Section>
  );
}
