// run_command: the card, the setting, and what a run answers.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { INDEX_UPDATE_DELAY_MS } from "../../../foundation/workspace";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { ME, signIn } from "../../../test/fixtures";
import { writingBench, type WritingBench } from "../testing/writingBench";
import { STORE_PYTHON_NOTE, timeoutOf } from "./runCommandTool";

let bench: WritingBench;
let run: Record<string, unknown>;

beforeEach(() => {
  signIn();
  useSettingsStore.setState({ runCommands: true });
  bench = writingBench();
  run = { exit_code: 0, timed_out: false, duration_ms: 1234, stdout_tail: "ok\n", stderr_tail: "", stdout_bytes: 3, stderr_bytes: 0, log_path: `${ME}/.zelt/runs/r1.log` };
  bench.bridge.on("run_command", () => run);
});
afterEach(() => {
  vi.useRealTimers();
  uninstallFakeBridge();
});

describe("run_command", () => {
  it("shows a deleting command, and one not shown to be harmless, with the warning and no allow button", async () => {
    const card = await bench.call("run_command", { command: "rm -rf build", reason: "Clean the build folder" });
    expect(card.confirmation?.preview).toEqual({
      kind: "command",
      title: "Run a command",
      body: "rm -rf build",
      details: [
        "Clean the build folder",
        "Runs in your workspace folder",
        "Stops after 120 s if still running",
        "This command can delete or change things beyond your workspace. Read it carefully.",
      ],
      allowLabel: null,
    });
    const script = await bench.call("run_command", { command: "python3 tools/calc.py 2>/dev/null" });
    expect(script.confirmation?.preview).toMatchObject({
      details: ["Runs in your workspace folder", "Stops after 120 s if still running", "This command can delete or change things beyond your workspace. Read it carefully."],
      allowLabel: null,
    });
    const safe = await bench.call("run_command", { command: "python3 --version", timeout_seconds: 900 });
    expect(safe.confirmation?.preview).toMatchObject({
      details: ["Runs in your workspace folder", "Stops after 600 s if still running"],
      allowLabel: "Confirm and allow this exact command again in this chat",
    });
  });

  it("is refused when Settings turn commands off, before the card and when it runs", async () => {
    const card = await bench.call("run_command", { command: "ls" });
    useSettingsStore.setState({ runCommands: false });
    expect(await bench.call("run_command", { command: "ls" })).toMatchObject({
      success: false,
      error: "Running commands is turned off in Settings, General. Ask the user to turn it on if they want this.",
    });
    expect(await bench.approve(card)).toMatchObject({ success: false, error: "Running commands is turned off in Settings, General." });
    expect(bench.bridge.callsOf("run_command")).toEqual([]);
  });

  it.each([
    [undefined, 120],
    [0, 120],
    [-5, 120],
    [30.4, 30],
    [1200, 600],
  ])("takes timeout_seconds %s as %s", (given, seconds) => {
    expect(timeoutOf(given)).toBe(seconds);
  });

  it("runs in the space's folder, answers the run and updates the whole space's index", async () => {
    vi.useFakeTimers();
    const done = await bench.approve(await bench.call("run_command", { command: "python3 form.py", timeout_seconds: 45 }));
    const sent = bench.bridge.callsOf("run_command")[0].args as { args: Record<string, unknown> };
    expect(sent.args).toMatchObject({ cwd: ME, command: "python3 form.py", timeout_secs: 45, run_id: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    expect(done.data).toEqual({
      command: "python3 form.py",
      exit_code: 0,
      timed_out: false,
      duration_ms: 1234,
      stdout: "ok\n",
      stderr: "",
      stdout_bytes: 3,
      stderr_bytes: 0,
      log_path: ".zelt/runs/r1.log",
      status_line: "exit 0 in 1.2 s",
      artifacts: [{ kind: "workspace_file", path: ".zelt/runs/r1.log", label: "run log" }],
    });
    vi.advanceTimersByTime(INDEX_UPDATE_DELAY_MS);
    expect(bench.bridge.callsOf("workspace_index_update").map((c) => c.args)).toEqual([{ args: { org_id: ME } }]);
  });

  it("leaves the index as it is after a command that only reads", async () => {
    vi.useFakeTimers();
    await bench.approve(await bench.call("run_command", { command: "grep -rn seal notes" }));
    vi.advanceTimersByTime(INDEX_UPDATE_DELAY_MS);
    expect(bench.bridge.callsOf("run_command")).toHaveLength(1);
    expect(bench.bridge.callsOf("workspace_index_update")).toEqual([]);
  });

  it.each<[string, Record<string, unknown>, string, string]>([
    ["a time-out", { timed_out: true, exit_code: null }, "stopped after 120 s", "The command was stopped after 120 s. Output above is what it produced until then."],
    ["a failure with stderr", { exit_code: 2, stderr_tail: "No such file" }, "exit 2 in 1.2 s", "Exit code 2: read stderr before retrying."],
    [
      "a failure without stderr",
      { exit_code: 1 },
      "exit 1 in 1.2 s",
      "Exit code 1 with no stderr. PowerShell reports 1 when any command on the line failed, so treat the commands that printed output as done and check the rest.",
    ],
    ["Windows' placeholder Python", { exit_code: 9009, stdout_tail: "Python was not found; run without arguments to install from the Microsoft Store, or disable this shortcut" }, "exit 9009 in 1.2 s", STORE_PYTHON_NOTE],
  ])("notes %s", async (_, outcome, statusLine, note) => {
    Object.assign(run, outcome);
    const done = await bench.approve(await bench.call("run_command", { command: "python3 x.py" }));
    expect(done.data).toMatchObject({ status_line: statusLine, note });
  });
});
