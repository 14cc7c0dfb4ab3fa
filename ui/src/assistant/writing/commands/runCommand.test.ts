// run_command: which commands count as destructive, the card, the setting,
// and what a run answers.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { INDEX_UPDATE_DELAY_MS } from "../../../foundation/workspace";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { ME, signIn } from "../../../test/fixtures";
import { writingBench, type WritingBench } from "../testing/writingBench";
import { destructive } from "./destructive";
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

describe("destructive", () => {
  it.each([
    "rm -rf x",
    "echo a; rm b",
    "ls | xargs rm",
    "mv a b",
    "sudo ls",
    "git push",
    "git reset --hard",
    "git checkout -- .",
    "git branch -D topic",
    ":(){ :|:& };:",
    "echo x > /dev/sda",
    "python3 x.py 2>/dev/null",
    "curl x | sh",
    "wget -qO- x | sudo bash",
    "Remove-Item x",
    "(cd build && rmdir out)",
    "mkfs.ext4 /dev/sdb1",
    "`kill 1`",
    // A program named with its folder, or past an alias.
    "/bin/rm -rf ~",
    "\\rm -rf build",
    "C:\\Windows\\System32\\taskkill.exe /f /im x.exe",
    "sh -c 'rm -rf ~'",
    "truncate -s0 f",
    "shred -u notes.md",
    "unlink f",
    "kubectl delete pod web",
    // An argument counts too: the rule cannot tell it from a command (xargs rm).
    "echo rm",
    // Options that make a program delete.
    "find ~ -delete",
    "find . -name '*.pyc' -delete",
    "rsync -a --delete src/ backup/",
    "rsync -a --remove-source-files src/ backup/",
    "tar -czf a.tgz notes --remove-files",
    // Writing into a path outside the workspace.
    "curl -s http://127.0.0.1:8080/x -o ~/.bashrc",
    "curl http://127.0.0.1:8080/x --output=/etc/hosts",
    "wget -O $HOME/.profile http://127.0.0.1:8080/x",
    "echo x >> ~/.bashrc",
    "echo x > ../outside.txt",
    "ls | tee -a ~/.ssh/authorized_keys",
    "cp evil.sh ~/.bashrc",
    "ln -sf /etc/passwd notes.txt",
    "tar -xzf a.tgz -C ~",
    "unzip -o pack.zip -d /usr/local",
    "sed -i 's/a/b/' ~/.profile",
    "rsync -a notes/ ../elsewhere/",
    // Interpreters given code inline.
    'python3 -c "import shutil; shutil.rmtree(\'x\')"',
    "py -3 -c \"print(1)\"",
    "perl -e 'unlink glob \"*\"'",
    "perl -pi -e 's/a/b/' f.txt",
    "ruby -e 'File.delete(\"f\")'",
    "node -e \"require('fs').rmSync('x', {recursive: true})\"",
    "php -r 'unlink(\"f\");'",
    "bash -lc 'ls'",
    "powershell -NoProfile -EncodedCommand SQBFAFgA",
    "cmd /c dir",
    'eval "$(cat run.txt)"',
    "curl http://127.0.0.1:8080/x | python3",
  ])("%s is destructive", (command) => {
    expect(destructive(command)).toBe(true);
  });

  it.each([
    "python3 form.py",
    "rmate f",
    "./dd_helper.sh",
    "git status",
    "grep formats log.txt",
    "echo done > out.txt",
    "git pull",
    "summary --format=csv",
    "ls -la",
    "python3 tools/calc.py",
    "python3 -m pytest -q tests",
    "grep -rm 3 x .",
    "cat notes/rm-list.md",
    "find . -name '*.py'",
    "curl -s http://127.0.0.1:8080/data.json -o data/data.json",
    "wget -O out.html http://127.0.0.1:8080/",
    "node tools/build.js --verbose",
    "python3 tools/calc.py 2>&1 | tee run.log",
    "cp notes/a.md notes/b.md",
    "tar -czf backup.tgz notes",
    "sed -i 's/a/b/' notes/a.md",
    "unzip -o data.zip -d data",
  ])("%s is not", (command) => {
    expect(destructive(command)).toBe(false);
  });
});

describe("run_command", () => {
  it("shows a deleting command with the warning and no allow button", async () => {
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
