import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type RecordedCall } from "../../../foundation/native/fakeBridge";
import type { PythonRuntimeStatus } from "../../../foundation/native";
import { readingBench, SESSION, type ReadingBench } from "../testing/readingBench";
import { inputName, uniqueNames } from "./pythonInputs";

let bench: ReadingBench;
let report: Record<string, unknown>;

const READY: PythonRuntimeStatus = { installed: true, installing: false, done_bytes: 0, total_bytes: 49_621_163, error: null, version: "314.0.7" };
const MISSING: PythonRuntimeStatus = { ...READY, installed: false };
const downloading = (done: number): PythonRuntimeStatus => ({ ...MISSING, installing: true, done_bytes: done });

const PNG = btoa("\x89PNG fake");

beforeEach(() => {
  bench = readingBench({
    "data/readings.csv": "t,x\n0,1\n",
    "archive/readings.csv": "t,x\n0,2\n",
    "data/first.bin": { bytes: new Uint8Array(15_000_000) },
    "data/second.bin": { bytes: new Uint8Array(8_000_000) },
    "data/huge.bin": { bytes: new Uint8Array(25_000_000) },
  });
  report = { stdout: "42\n", stderr: "", result: "42", ms: 1234 };
  bench.bridge
    .on("python_runtime_status", () => READY)
    .on("python_run", () => JSON.stringify(report))
    .on("plugin:path|resolve_directory", () => "/data")
    .on("plugin:path|join", (a: { paths: string[] }) => a.paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|write_file", () => null);
});
afterEach(() => {
  uninstallFakeBridge();
  vi.useRealTimers();
});

const run = (args: Record<string, unknown>) => bench.call("run_python", { code: "print(42)", ...args });
const job = (call: RecordedCall) => JSON.parse((call.args as { job: string }).job) as { code: string; files: { name: string; data: string }[] };

describe("run_python", () => {
  it("runs the code with the inputs under unique names, owned by the conversation", async () => {
    const answer = await run({ files: '["data/readings.csv", "archive/readings.csv"]', timeout_s: 45 });
    expect(answer).toMatchObject({
      success: true,
      data: {
        stdout: "42\n",
        result: "42",
        inputs: ["/data/readings.csv", "/data/2-readings.csv"],
        figures: 0,
        status_line: "Calculated in 1.2 s",
      },
    });
    expect(answer.data).not.toHaveProperty("stderr");
    const [call] = bench.bridge.callsOf("python_run");
    expect(call.args).toMatchObject({ timeoutMs: 45_000, ownerId: SESSION });
    expect(job(call).files).toEqual([
      { name: "readings.csv", data: btoa("t,x\n0,1\n") },
      { name: "2-readings.csv", data: btoa("t,x\n0,2\n") },
    ]);
  });

  it.each([
    ["code over 100,000 characters", { code: "x".repeat(100_001) }, "The code is over 100,000 characters: split the calculation."],
    [
      "21 input files",
      { files: Array.from({ length: 21 }, (_, i) => `f${i}.csv`).join(", ") },
      "21 input files were named; at most 20 go into one calculation. Pass fewer, or combine them first.",
    ],
    [
      "a first file of 25 MB",
      { files: "data/huge.bin" },
      '"data/huge.bin" is 25 MB; the inputs may be 20 MB together. Pass a smaller file, or a part of it.',
    ],
    ["a missing file", { files: "data/gone.csv" }, 'Could not read "data/gone.csv" from the workspace: File not found: ' + `${"11111111-1111-4111-8111-111111111111"}/data/gone.csv`],
  ])("refuses %s before anything runs", async (_name, args, error) => {
    expect(await run(args)).toEqual({ toolName: "run_python", success: false, error });
    expect(bench.bridge.callsOf("python_run")).toEqual([]);
  });

  it("reads each input within what the earlier ones left of the budget", async () => {
    expect(await run({ files: "data/first.bin, data/second.bin" })).toMatchObject({
      error: "data/second.bin is 8 MB, and only 5 MB of the 20 MB for the inputs together is left. Pass fewer or smaller files, or a part of it.",
    });
    const budgets = bench.bridge.callsOf("ws_read_binary").map((c) => (c.args as { args: { max_bytes: number } }).args.max_bytes);
    expect(budgets).toEqual([20_000_000, 5_000_000]);
    // 15 MB cross the fake bridge as a number array, which takes seconds on a busy machine.
  }, 30_000);

  it("installs the runtime and asks every second until it is ready", async () => {
    vi.useFakeTimers();
    const statuses = [MISSING, downloading(30_000_000), READY];
    bench.bridge.on("python_runtime_status", () => statuses.shift()).on("python_runtime_install", () => downloading(1_000_000));
    const answer = run({});
    await vi.advanceTimersByTimeAsync(2000);
    expect((await answer).success).toBe(true);
    expect(bench.bridge.callsOf("python_runtime_install")).toHaveLength(1);
    expect(bench.bridge.callsOf("python_runtime_status")).toHaveLength(3);
  });

  it("gives up after 90 s of downloading, and names a failed download", async () => {
    vi.useFakeTimers();
    bench.bridge
      .on("python_runtime_status", () => downloading(24_600_000))
      .on("python_runtime_install", () => downloading(1_000_000));
    const answer = run({});
    await vi.advanceTimersByTimeAsync(91_000);
    expect(await answer).toMatchObject({
      error: "The Python runtime is still downloading, once (25 of 50 MB). Try again in a minute, or work it out by hand meanwhile.",
    });
    expect(bench.bridge.callsOf("python_runtime_status").length).toBeLessThanOrEqual(92);

    bench.bridge.on("python_runtime_status", () => MISSING).on("python_runtime_install", () => ({ ...MISSING, error: "HTTP 503" }));
    expect(await run({})).toMatchObject({
      error:
        "The Python runtime could not be downloaded (HTTP 503). Work it out by hand for now, and tell the user the download failed; Settings, General, Calculations retries it.",
    });
  });

  it.each([
    [
      "a run past its time",
      () => JSON.stringify({ timed_out: true }),
      "Stopped after 30 s: the code did not finish. Look for an endless loop or a sweep that is too large; the next run starts afresh (timeout_s goes up to 120).",
    ],
    [
      "the user pressing Stop",
      () => {
        throw "stopped: the user pressed Stop";
      },
      "Stopped: the user pressed Stop.",
    ],
    [
      "a run that cannot start",
      () => {
        throw "the Python runtime is not downloaded yet";
      },
      "The calculation could not run: the Python runtime is not downloaded yet",
    ],
  ])("answers %s", async (_name, answer, error) => {
    bench.bridge.on("python_run", answer);
    expect(await run({})).toEqual({ toolName: "run_python", success: false, error });
  });

  it("writes up to four figures as artifacts and images, and notes the rest", async () => {
    report = { stdout: "", stderr: "warn\n", error: "ZeroDivisionError: division by zero", figures: [PNG, PNG, "", PNG, PNG, PNG], figures_dropped: 0, ms: 10 };
    const answer = await run({});
    const data = answer.data as Record<string, unknown>;
    const writes = bench.bridge.callsOf("plugin:fs|write_file");
    expect(writes).toHaveLength(4);
    const paths = writes.map((w) => decodeURIComponent((w.options?.headers as Record<string, string>)["Zelt-Path"]));
    for (const p of paths) expect(p).toMatch(/^\/data\/figures\/calc\/[0-9a-f-]{36}\.png$/);
    expect(Array.from(writes[0].raw as Uint8Array)).toEqual(Array.from("\x89PNG fake", (c) => c.charCodeAt(0)));
    expect(data).toMatchObject({
      stderr: "warn\n",
      error: "ZeroDivisionError: division by zero",
      figures: 4,
      note: "1 more figure was left out (four at most, each under 300 KB).",
      status_line: "Python stopped with an error",
    });
    expect(data.images).toEqual(Array(4).fill({ media_type: "image/png", data: PNG }));
    expect(data.artifacts).toEqual(paths.map((p, i) => ({ kind: "figure", path: p.slice("/data/".length), label: `Figure ${i + 1}` })));
  });
});

describe("input names", () => {
  const long = "é".repeat(150);
  it.each([
    ["data/run\u0001\u009f1.csv", "run--1.csv"],
    ["notes/..hidden.csv", "hidden.csv"],
    ["notes/ ...  ", "input"],
    ["notes/ .env", "env"],
    [`data/${long}.csv`, `${"é".repeat(98)}.csv`],
    [`data/${"a".repeat(250)}.extension-too-long`, "a".repeat(200)],
  ])("%s becomes %s", (path, name) => {
    expect(inputName(path)).toBe(name);
    expect(new TextEncoder().encode(name).length).toBeLessThanOrEqual(200);
  });

  it("number a repeated name, past a name already taken", () => {
    expect(uniqueNames(["a.csv", "a.csv", "2-a.csv", "a.csv"])).toEqual(["a.csv", "2-a.csv", "2-2-a.csv", "3-a.csv"]);
  });
});
