// run_python: a calculation in the app's own Python runtime, without
// approval: nothing outside the given read-only input copies is reachable.
// The runtime is installed at first use; figures come back as images.
import { errorText, isStoppedByUser, pythonRun } from "../../../foundation/native";
import { countArg } from "../../caseSearch/tools/arguments";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { figuresLeftOutNote, MAX_FIGURES, saveCalcFigures } from "./calcFigures";
import { inputPaths, MAX_PYTHON_FILES, readPythonInputs } from "./pythonInputs";
import { pythonRuntimeReady } from "./pythonRuntimeReady";

const NAME = "run_python";
export const MAX_CODE_CHARS = 100_000;
export const PYTHON_SECONDS = { default: 30, min: 1, max: 120 };
export { MAX_FIGURES, MAX_PYTHON_FILES };

interface RunReport {
  stdout?: string;
  stderr?: string;
  result?: string;
  error?: string;
  figures?: unknown[];
  figures_dropped?: number;
  timed_out?: boolean;
  ms?: number;
}

const present = (v: unknown): v is string => typeof v === "string" && v !== "";

export async function runPython(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const code = typeof args.code === "string" ? args.code : "";
  if (code.trim() === "") return toolFailure(NAME, "code is required: the Python to run.");
  if (code.length > MAX_CODE_CHARS) return toolFailure(NAME, "The code is over 100,000 characters: split the calculation.");
  const paths = inputPaths(args.files);
  if (paths.length > MAX_PYTHON_FILES) {
    return toolFailure(
      NAME,
      `${paths.length} input files were named; at most ${MAX_PYTHON_FILES} go into one calculation. Pass fewer, or combine them first.`,
    );
  }
  const seconds = countArg(args.timeout_s, PYTHON_SECONDS);

  const notReady = await pythonRuntimeReady();
  if (notReady) return toolFailure(NAME, notReady);
  const inputs = await readPythonInputs(ctx.orgId, paths);
  if (!inputs.ok) return toolFailure(NAME, inputs.error);

  let report: RunReport;
  try {
    const answer = await pythonRun({ code, files: inputs.files }, seconds * 1000, ctx.sessionId ?? null);
    report = JSON.parse(typeof answer === "string" ? answer : "null") ?? {};
  } catch (e) {
    if (isStoppedByUser(e)) return toolFailure(NAME, "Stopped: the user pressed Stop.");
    return toolFailure(NAME, `The calculation could not run: ${errorText(e).slice(0, 300)}`);
  }
  if (report.timed_out === true) {
    return toolFailure(
      NAME,
      `Stopped after ${seconds} s: the code did not finish. Look for an endless loop or a sweep that is too large; the next run starts afresh (timeout_s goes up to ${PYTHON_SECONDS.max}).`,
    );
  }

  const figures = await saveCalcFigures(
    Array.isArray(report.figures) ? report.figures : [],
    typeof report.figures_dropped === "number" ? report.figures_dropped : 0,
  );
  const drawn = figures.images.length;
  const seconds1 = ((typeof report.ms === "number" ? report.ms : 0) / 1000).toFixed(1);
  const data: Record<string, unknown> = {};
  for (const key of ["stdout", "stderr", "result", "error"] as const) if (present(report[key])) data[key] = report[key];
  Object.assign(data, {
    inputs: inputs.files.map((f) => `/data/${f.name}`),
    figures: drawn,
    ...(figures.leftOut > 0 ? { note: figuresLeftOutNote(figures.leftOut) } : {}),
    images: figures.images,
    artifacts: figures.artifacts,
    status_line: present(report.error)
      ? "Python stopped with an error"
      : `Calculated in ${seconds1} s${drawn > 0 ? `, ${drawn} ${drawn === 1 ? "figure" : "figures"}` : ""}`,
  });
  return toolSuccess(NAME, data);
}
