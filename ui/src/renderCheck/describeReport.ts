import type { CheckReport } from "./report";

export const REPORT_WAIT_SECONDS = 20;

const WITHHELD =
  "a script failed and the browser withheld its message (a script loaded from another file, or a page over 1.4 MB)";
const plural = (n: number, noun: string) => `${n} ${noun}${n === 1 ? "" : "s"}`;
const quoted = (items: string[]) => items.map((t) => `"${t}"`).join("; ");

/** The short text the model reads about a check of the page `name`, and how many problems it found. */
export function describeReport(name: string, report: CheckReport): { summary: string; problems: number } {
  if (!report.finished) {
    return {
      summary: `${name} did not finish loading and typesetting within ${REPORT_WAIT_SECONDS} s: a script may hang or loop. Check its scripts.`,
      problems: 1,
    };
  }
  let problems = 0;
  const lines: string[] = [];
  const errors = report.scriptErrors;
  if (errors.length > 0) {
    problems += errors.length;
    lines.push(`Script errors (${errors.length}): ${quoted(errors.map((e) => (e === "Script error." ? WITHHELD : e)))}`);
  }
  const { failed, failures, rawTexLeft } = report.maths;
  if (failed > 0 || rawTexLeft > 0) {
    problems += failed + rawTexLeft;
    const parts: string[] = [];
    if (failed > 0) parts.push(`${plural(failed, "formula")} failed` + (failures.length > 0 ? `: ${quoted(failures)}` : ""));
    if (rawTexLeft > 0)
      parts.push(
        `${plural(rawTexLeft, "place")} left as raw TeX (unbalanced delimiters, maths inside a tag MathJax skips, or inline maths in single dollars, which these pages write as \\( \\))`,
      );
    lines.push(`Maths: ${parts.join("; ")}`);
  }
  const { wider, pageWidth } = report.overflow;
  if (wider.length > 0) {
    problems += wider.length;
    lines.push(
      `Wider than the page (${report.width} px; the page scrolls to ${pageWidth} px): ` +
        wider.map((w) => `${w.element} to ${w.width} px`).join("; "),
    );
  }
  for (const theme of ["light", "dark"] as const) {
    const { below, samples } = report.contrast[theme];
    if (below === 0) continue;
    problems += below;
    lines.push(
      `Low contrast in the ${theme} theme (${plural(below, "place")}): ` +
        samples.map((s) => `"${s.text}" ${s.ratio}:1 (${s.fg} on ${s.bg})`).join("; "),
    );
  }
  if (problems === 0) {
    const formulas = report.maths.rendered > 0 ? `${report.maths.rendered} formulas rendered. ` : "";
    return {
      summary: `${name} renders cleanly at ${report.width} px: no script errors, ${formulas}nothing wider than the page, contrast fine in light and dark.`,
      problems: 0,
    };
  }
  return { summary: lines.join("\n"), problems };
}
