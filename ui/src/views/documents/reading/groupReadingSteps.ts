// The reading log as the user reads it: each step under its group's label,
// and a run of the same step as one line with the later time and progress.
// Steps that differ only in how far they got ("Reading structure (15/17
// pages)", then "(17/17 pages)") are the same step: the line shows the later.
import { stepGroup } from "../../../knowledge/reading/pipeline/stepGroups";

export interface LoggedStep {
  step: string;
  at: string;
  progress: number;
}

const sameStep = (a: string, b: string): boolean => a.replace(/\d+/g, "#") === b.replace(/\d+/g, "#");

export function groupReadingSteps(steps: readonly LoggedStep[]): LoggedStep[] {
  const lines: LoggedStep[] = [];
  for (const s of steps) {
    const label = stepGroup(s.step);
    const last = lines[lines.length - 1];
    if (last && sameStep(last.step, label)) lines[lines.length - 1] = { step: label, at: s.at, progress: s.progress };
    else lines.push({ step: label, at: s.at, progress: s.progress });
  }
  return lines;
}
