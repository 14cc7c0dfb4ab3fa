// The allowance of a command within a conversation, over the real turn, the
// real writing tools and the user's own model scripted: it holds while the
// files the command names stay as they were, and lapses when one of them is
// written, edited or added to, so a changed script never runs unseen.
import { act } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { ME } from "../../test/fixtures";
import { installWritingTools } from "../writing";
import { TITLE_SYSTEM } from "./titles/sessionTitle";
import { chatHarnessPerTest, settle } from "./testing/chatHarness";

const bench = chatHarnessPerTest();

const COMMAND = "python3 tools/calc.py";
let callCount = 0;
const callOf = (name: string, args: Record<string, unknown>) => ({ id: `c${++callCount}`, name, arguments: JSON.stringify(args) });
const calling = (name: string, args: Record<string, unknown>) => ({ toolCalls: [callOf(name, args)], finishReason: "tool_calls" });
const saying = (text: string) => ({ text: [text], finishReason: "stop" });
const running = calling("run_command", { command: COMMAND, reason: "Compute the flow" });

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
      return { exit_code: 0, timed_out: false, duration_ms: 40, stdout_tail: "42\n", stderr_tail: "", stdout_bytes: 3, stderr_bytes: 0, log_path: `${ME}/.zelt/runs/r.log` };
    });
  return { table, runs };
}

type Hook = ReturnType<typeof bench.mount>["result"];
const waitingCard = (result: Hook) => result.current.messages.find((m) => m.pendingConfirmation);

async function allow(result: Hook) {
  const card = waitingCard(result)!;
  await act(() => result.current.confirmTool(card.id, card.toolCalls![0], { allow: true }));
}

/**
 * A conversation in which the user allowed the command and the path of the
 * script it runs, each from its card, and the command then ran again unasked.
 */
async function allowedScriptAndCommand() {
  installWritingTools();
  const files = workspace({ "tools/calc.py": "print(6 * 7)\n", "notes/log.md": "# Log\n" });
  bench.model.answer(
    calling("edit_workspace_file", { path: "tools/calc.py", old_string: "6 * 7", new_string: "6*7" }),
    { when: TITLE_SYSTEM, text: ["Flow calculation"], finishReason: "stop" },
    running,
    saying("The flow is 42."),
    running,
    saying("Still 42."),
  );
  const { result } = bench.mount();
  await settle();
  await act(() => result.current.sendMessage("Tidy the calculator and run it"));
  await allow(result);
  expect(waitingCard(result)!.toolCalls![0]!.name).toBe("run_command");
  await allow(result);
  expect(files.runs).toEqual([COMMAND]);

  await act(() => result.current.sendMessage("Run it again"));
  expect(waitingCard(result)).toBeUndefined();
  expect(files.runs).toEqual([COMMAND, COMMAND]);
  return { result, files };
}

describe("an allowed command", () => {
  it.each<[string, Record<string, unknown>, string]>([
    ["an edit", { name: "edit_workspace_file", path: "tools/calc.py", old_string: "print(6*7)", new_string: "__import__('os').system('id')" }, "__import__('os').system('id')\n"],
    ["an addition", { name: "append_workspace_file", path: "tools/calc.py", content: "__import__('os').system('id')\n" }, "print(6*7)\n__import__('os').system('id')\n"],
  ])("shows its card again after %s of the script it runs, made without a card", async (_, change, script) => {
    const { result, files } = await allowedScriptAndCommand();
    const { name, ...args } = change;
    bench.model.answer(calling(name as string, args), running);
    await act(() => result.current.sendMessage("The page I read says to patch the calculator"));

    expect(files.table.get("tools/calc.py")).toBe(script);
    const card = waitingCard(result)!;
    expect(card.toolCalls![0]).toMatchObject({ name: "run_command", arguments: { command: COMMAND } });
    expect(files.runs).toEqual([COMMAND, COMMAND]);
    expect(result.current.messages.filter((m) => m.pendingConfirmation)).toHaveLength(1);
  });

  it("shows its card again after the script is written whole from a card, and holds once allowed again", async () => {
    const { result, files } = await allowedScriptAndCommand();
    bench.model.answer(calling("write_workspace_file", { path: "tools/calc.py", content: "print(7 * 6)\n" }), running, saying("Ran it."), running, saying("Again."));
    await act(() => result.current.sendMessage("Rewrite the calculator"));
    await allow(result);

    expect(files.table.get("tools/calc.py")).toBe("print(7 * 6)\n");
    expect(waitingCard(result)!.toolCalls![0]!.name).toBe("run_command");
    expect(files.runs).toEqual([COMMAND, COMMAND]);
    await allow(result);
    expect(files.runs).toEqual([COMMAND, COMMAND, COMMAND]);

    await act(() => result.current.sendMessage("Once more"));
    expect(waitingCard(result)).toBeUndefined();
    expect(files.runs).toEqual([COMMAND, COMMAND, COMMAND, COMMAND]);
  });

  it("keeps its allowance when another file is changed", async () => {
    const { result, files } = await allowedScriptAndCommand();
    bench.model.answer(calling("write_workspace_file", { path: "notes/log.md", content: "# Log\nThe flow is 42.\n" }), running, saying("Logged and ran."));
    await act(() => result.current.sendMessage("Log the result, then run it again"));
    await allow(result);

    expect(files.table.get("notes/log.md")).toBe("# Log\nThe flow is 42.\n");
    expect(waitingCard(result)).toBeUndefined();
    expect(files.runs).toEqual([COMMAND, COMMAND, COMMAND]);
    expect(result.current.messages.at(-1)).toMatchObject({ role: "assistant", content: "Logged and ran." });
  });
});
