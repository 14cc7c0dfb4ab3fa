// The writing tools at start-up, and a conversation that writes a long page
// through the registry as the chat does: three parts, one card, one write.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { toolRegistrations } from "../../foundation/shell/start/startHooks";
import { ME, signIn } from "../../test/fixtures";
import { installWorkspaceBridge } from "../../test/workspace";
import { executeConfirmedToolCall, executeToolCall } from "../tools/calls/executeToolCall";
import { findToolDefinition } from "../tools/declarations/toolDefinitions";
import { digestToolResult } from "../tools/digests/digestToolResult";
import {
  autoApprovals,
  clearToolRegistry,
  confirmationChecks,
  confirmationPreviews,
  forcedConfirmations,
  toolHandlers,
} from "../tools/registry";
import type { ToolCall, ToolContext } from "../tools/types";
import { forgetDrafts } from "./drafts/draftStore";
import { registerWritingTools, WRITING_TOOL_NAMES } from "./registerWritingTools";
import { isTemplatePage } from "./template/zeltDocument";

const context: ToolContext = { userId: ME, orgId: ME, sessionId: "chat-7" };

beforeEach(() => {
  signIn();
  clearToolRegistry();
  forgetDrafts();
});
afterEach(() => {
  clearToolRegistry();
  uninstallFakeBridge();
});

describe("the writing tools at start-up", () => {
  it("are filled into the registry by the start-up's tool registrations, once, as their table says", () => {
    registerWritingTools();
    registerWritingTools();
    for (const register of toolRegistrations.list()) register();
    for (const name of WRITING_TOOL_NAMES) {
      expect(toolHandlers.has(name), name).toBe(true);
      expect(findToolDefinition(name)?.requiresConfirmation, name).toBe(true);
      expect(confirmationPreviews.has(name), name).toBe(true);
    }
    expect(WRITING_TOOL_NAMES.filter((n) => confirmationChecks.has(n))).toEqual([
      "write_workspace_file",
      "append_workspace_file",
      "edit_workspace_file",
      "run_command",
    ]);
    expect(WRITING_TOOL_NAMES.filter((n) => autoApprovals.has(n))).toEqual(["write_workspace_file", "append_workspace_file"]);
    expect(WRITING_TOOL_NAMES.filter((n) => forcedConfirmations.has(n))).toEqual(["append_workspace_file"]);
    expect(toolRegistrations.list().filter((r) => r.name === "installWritingTools")).toHaveLength(1);
  });
});

describe("a conversation", () => {
  it("writes a three-part page after one approval of the whole", async () => {
    for (const register of toolRegistrations.list()) register();
    const files = new Map<string, string>();
    const bridge = installWorkspaceBridge()
      .on("ws_read", ({ args }: { args: { path: string } }) => {
        const content = files.get(args.path);
        if (content === undefined) throw `File not found: ${args.path}`;
        return { content, size: content.length, modified_at: "" };
      })
      .on("ws_write", ({ args }: { args: { path: string; content: string } }) => {
        files.set(args.path, args.content);
        return null;
      });
    // The chat also lets the user allow the path ahead; the last part still shows its card.
    const chat = { ...context, preApproved: (call: ToolCall) => call.name === "append_workspace_file" };
    const section = (n: number) => `<section id="s${n}"><h2><span class="n">0${n}</span>Part ${n}</h2>\n${"<p class=\"a\">Text.</p>\n".repeat(400)}</section>\n`;
    const say = (name: string, args: Record<string, unknown>) => executeToolCall({ name, arguments: args }, chat);

    const first = await say("write_workspace_file", { path: "pages/venting.html", content: section(1), template: "zelt-document", more: true });
    const draft = (first.data as { draft: string }).draft;
    expect(digestToolResult("write_workspace_file", first.data)).toContain(`continue it with append_workspace_file and draft "${draft}"`);
    const second = await say("append_workspace_file", { path: "pages/venting.html", content: section(2), draft });
    expect(second).toMatchObject({ success: true, data: { drafted: true, part: 2 } });
    const last = await say("append_workspace_file", { path: "pages/venting.html", content: section(3), draft, last: true });
    expect(last.confirmation?.preview?.title).toBe("Create venting.html");
    expect(bridge.callsOf("ws_write")).toEqual([]);

    const written = await executeConfirmedToolCall({ name: "append_workspace_file", arguments: last.confirmation!.fields }, chat);
    expect(written).toMatchObject({ success: true, data: { path: "pages/venting.html", parts: 3 } });
    expect(bridge.callsOf("ws_write").map((c) => (c.args as { args: { path: string; reason: string } }).args)).toEqual([
      expect.objectContaining({ path: `${ME}/pages/venting.html`, reason: "agent" }),
    ]);
    const page = files.get(`${ME}/pages/venting.html`)!;
    expect(isTemplatePage(page)).toBe(true);
    expect(page).toContain("<title>venting</title>");
    for (const n of [1, 2, 3]) expect(page).toContain(`Part ${n}</h2>`);
  });
});
