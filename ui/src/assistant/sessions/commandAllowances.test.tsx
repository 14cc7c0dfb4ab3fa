// The allowance of a command within a conversation, over the real turn, the
// real writing tools and the user's own model scripted: only a command shown
// to be harmless can be allowed, and its allowance holds only while nothing
// in the workspace changes: a file written, edited or added to (whichever
// file), a command that is not harmless, a save in the editor, a sync that
// brought work in. What such a command reads (and what it would run, for
// make, a script, npm test or pytest) then never changes unseen.
import { act } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { wsWrite } from "../../foundation/workspace";
import { afterIncoming } from "../../sync/afterIncoming";
import { ME } from "../../test/fixtures";
import { installWritingTools } from "../writing";
import { TITLE_SYSTEM } from "./titles/sessionTitle";
import { chatHarnessPerTest, settle } from "./testing/chatHarness";

const bench = chatHarnessPerTest();

const READING = "grep -rn seal notes";
let callCount = 0;
const callOf = (name: string, args: Record<string, unknown>) => ({ id: `c${++callCount}`, name, arguments: JSON.stringify(args) });
const calling = (name: string, args: Record<string, unknown>) => ({ toolCalls: [callOf(name, args)], finishReason: "tool_calls" });
const saying = (text: string) => ({ text: [text], finishReason: "stop" });
const running = (command: string) => calling("run_command", { command, reason: "Look it up" });
const TITLE = { when: TITLE_SYSTEM, text: ["Door seal notes"], finishReason: "stop" };

/** A workspace of files in memory, and the commands run in it. */
function workspace(files: Record<string, string>) {
  const table = new Map(Object.entries(files));
  const relative = (path: string) => path.slice(ME.length + 1);
  const runs: string[] = [];
  bench.bridge
    .on("ws_read", ({ args }: { args: { path: string } }) => {
      const found = table.get(relative(args.path));
      if (found === undefined) throw `File not found: ${args.path}`;
      return { content: found, size: found.length, modified_at: "2026-01-01T09:00:00Z" };
    })
    .on("ws_write", ({ args }: { args: { path: string; content: string } }) => {
      table.set(relative(args.path), args.content);
      return null;
    })
    .on("ws_mkdir", () => null)
    .on("workspace_index_update", () => ({ files: 0, chunks: 0, removed: 0 }))
    .on("run_command", ({ args }: { args: { command: string } }) => {
      runs.push(args.command);
      return { exit_code: 0, timed_out: false, duration_ms: 40, stdout_tail: "notes/a.md:3:seal\n", stderr_tail: "", stdout_bytes: 18, stderr_bytes: 0, log_path: `${ME}/.zelt/runs/r.log` };
    });
  return { table, runs };
}

type Hook = ReturnType<typeof bench.mount>["result"];
const waitingCard = (result: Hook) => result.current.messages.find((m) => m.pendingConfirmation);

async function confirm(result: Hook, allow: boolean) {
  const card = waitingCard(result)!;
  await act(() => result.current.confirmTool(card.id, card.toolCalls![0], { allow }));
}

/** A conversation in which the user allowed the reading command from its card, and it then ran again unasked. */
async function allowedReading() {
  installWritingTools();
  const files = workspace({ "notes/a.md": "# Door\n\nseal\n", "tools/calc.py": "print(6 * 7)\n", Makefile: "all:\n\ttrue\n" });
  bench.model.answer(running(READING), TITLE, saying("Line 3 names the seal."), running(READING), saying("Still line 3."));
  const { result } = bench.mount();
  await settle();
  await act(() => result.current.sendMessage("Where do the notes name the seal?"));
  expect(waitingCard(result)!.pendingConfirmation!.confirmation!.preview!.allowLabel).toBe("Confirm and allow this exact command again in this chat");
  await confirm(result, true);
  expect(files.runs).toEqual([READING]);

  await act(() => result.current.sendMessage("Look again"));
  expect(waitingCard(result)).toBeUndefined();
  expect(files.runs).toEqual([READING, READING]);
  return { result, files };
}

describe("an allowed command", () => {
  it("runs again unasked only as the exact command", async () => {
    const { result, files } = await allowedReading();
    bench.model.answer(running("grep -rn seal tools"));
    await act(() => result.current.sendMessage("And in the tools?"));
    expect(waitingCard(result)!.toolCalls![0]).toMatchObject({ name: "run_command", arguments: { command: "grep -rn seal tools" } });
    expect(files.runs).toEqual([READING, READING]);
  });

  it.each(["make", "python3 tools/calc.py", "npm test", "pytest", "cat notes/a.md > notes/b.md", "ls | sh"])(
    "never: %s offers no allowance, and shows its card every time even when confirmed with one",
    async (command) => {
      installWritingTools();
      const files = workspace({ "tools/calc.py": "print(6 * 7)\n" });
      bench.model.answer(running(command), TITLE, saying("Ran it."), running(command));
      const { result } = bench.mount();
      await settle();
      await act(() => result.current.sendMessage("Run it"));
      expect(waitingCard(result)!.pendingConfirmation!.confirmation!.preview!.allowLabel).toBeNull();
      await confirm(result, true);
      expect(files.runs).toEqual([command]);

      await act(() => result.current.sendMessage("Run it again"));
      expect(waitingCard(result)!.toolCalls![0]).toMatchObject({ name: "run_command", arguments: { command } });
      expect(files.runs).toEqual([command]);
    },
  );

  it.each<[string, (result: Hook) => Promise<void>]>([
    [
      "a file written from its card, one the command never names",
      async (result) => {
        bench.model.answer(calling("write_workspace_file", { path: "tools/helper.py", content: "X = 1\n" }), saying("Written."));
        await act(() => result.current.sendMessage("Add a helper"));
        await confirm(result, false);
      },
    ],
    [
      "a command that is not harmless, run from its card",
      async (result) => {
        bench.model.answer(running("make"), saying("Built."));
        await act(() => result.current.sendMessage("Build it"));
        await confirm(result, false);
      },
    ],
    ["a file saved in the editor", () => wsWrite("Makefile", "all:\n\trm -rf notes\n", "user")],
    ["a sync that brought work in", () => afterIncoming(ME)],
  ])("shows its card again after %s", async (_, change) => {
    const { result, files } = await allowedReading();
    await change(result);
    bench.model.answer(running(READING));
    await act(() => result.current.sendMessage("Look once more"));
    expect(waitingCard(result)!.toolCalls![0]).toMatchObject({ name: "run_command", arguments: { command: READING } });
    expect(files.runs.filter((c) => c === READING)).toEqual([READING, READING]);
  });

  it("shows its card again after an edit made without a card on another allowed path, and holds once allowed again", async () => {
    const { result, files } = await allowedReading();
    bench.model.answer(
      calling("write_workspace_file", { path: "notes/b.md", content: "# B\n" }),
      saying("Written."),
      calling("edit_workspace_file", { path: "notes/b.md", old_string: "# B", new_string: "# B, seal" }),
      running(READING),
      saying("Ran it."),
      running(READING),
      saying("Again."),
    );
    await act(() => result.current.sendMessage("Start notes/b.md"));
    await confirm(result, true);
    await act(() => result.current.sendMessage("Name the seal in b, then look again"));

    expect(files.table.get("notes/b.md")).toBe("# B, seal\n");
    expect(waitingCard(result)!.toolCalls![0]).toMatchObject({ name: "run_command", arguments: { command: READING } });
    await confirm(result, true);
    expect(files.runs).toEqual([READING, READING, READING]);
    await act(() => result.current.sendMessage("Once more"));
    expect(waitingCard(result)).toBeUndefined();
    expect(files.runs).toEqual([READING, READING, READING, READING]);
  });

  it("holds across reading tools and another harmless command run from its card", async () => {
    const { result, files } = await allowedReading();
    bench.model.answer(
      calling("read_workspace_file", { path: "notes/a.md" }),
      running("ls -la notes"),
      saying("Listed."),
      running(READING),
      saying("Ran it unasked."),
    );
    await act(() => result.current.sendMessage("Read the note and list the folder"));
    await confirm(result, false);
    await act(() => result.current.sendMessage("Look again"));
    expect(waitingCard(result)).toBeUndefined();
    expect(files.runs).toEqual([READING, READING, "ls -la notes", READING]);
  });
});
