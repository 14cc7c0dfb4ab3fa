// The reading log as the user reads it: each step under its group's label,
// and a run of the same label as one line with the later time and progress.
import { stepGroup } from "../../../knowledge/reading/pipeline/stepGroups";

export interface LoggedStep {
  step: string;
  at: string;
  progress: number;
}

export function groupReadingSteps(steps: readonly LoggedStep[]): LoggedStep[] {
  const lines: LoggedStep[] = [];
  for (const s of steps) {
    const label = stepGroup(s.step);
    const last = lines[lines.length - 1];
    if (last && last.step === label) lines[lines.length - 1] = { step: label, at: s.at, progress: s.progress };
    else lines.push({ step: label, at: s.at, progress: s.progress });
  }
  return lines;
}
