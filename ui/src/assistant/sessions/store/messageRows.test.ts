import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import type { ChatMessage } from "../../chat/turnTypes";
import { saveMessageToDB, updateMessageInDB } from "./messageRows";

let db: ReturnType<typeof installSqlBridge>["db"];
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  insertRow(db, "chat_sessions", { id: "s", user_id: ME, org_id: ME });
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const message: ChatMessage = { id: "m1", role: "assistant", content: "First", timestamp: "2026-01-01T00:00:00.000Z" };
const stored = () => db.prepare("SELECT content, tool_results FROM chat_messages").all();

describe("a stored message", () => {
  it("is saved once: a second save under its id changes nothing, an update replaces content and results", async () => {
    await saveMessageToDB("s", message);
    await saveMessageToDB("s", { ...message, content: "Second" });
    expect(stored()).toEqual([{ content: "First", tool_results: null }]);
    await updateMessageInDB("s", { ...message, content: "Third", toolResults: [{ toolName: "x", success: false, error: "no" }] });
    expect(stored()).toEqual([{ content: "Third", tool_results: JSON.stringify([{ toolName: "x", success: false, error: "no" }]) }]);
  });

  it("raises any other failure", async () => {
    await expect(saveMessageToDB("no-such-session", message)).rejects.toMatch(/FOREIGN KEY/);
    expect(console.error).toHaveBeenCalled();
  });
});
