// Mentions in the composer: "@" and text list, 150 ms later, the current
// space's workspace files (never another space's, never folders), its
// knowledge nodes and its cases, five of each; choosing one writes its title
// into the text and adds its chip, and deleting that text drops the chip.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { clearQueryCache } from "../../../foundation/data";
import { useChatInputStore } from "../../../foundation/stores/chatInputStore";
import { addMe, addSpace, insertNode, insertRow, ME, signIn, TEAM } from "../../../test/fixtures";
import { installSqlBridge, type SqlBridge } from "../../../test/nativeDb";
import { resetWorkspaceClient } from "../../../test/workspace";
import { fakeChat, renderChat } from "../testing/fakeChat";

let sql: SqlBridge;

const file = (space: string, path: string, isDir = false) => ({
  name: path.split("/").pop()!,
  path: `${space}/${path}`,
  is_dir: isDir,
  size: 10,
  modified_at: "",
});

beforeEach(() => {
  resetWorkspaceClient();
  clearQueryCache();
  useChatInputStore.getState().clear();
  sql = installSqlBridge();
  addMe(sql.db);
  addSpace(sql.db, TEAM);
  signIn();
  sql.bridge.on("ws_mkdir", () => null);
  sql.bridge.on("own_model_status", () => ({ config: null, has_key: false }));
  sql.bridge.on("ws_search", () => [
    file(TEAM, "pump-team.md"),
    file(ME, "pumps", true),
    ...["pump-a.md", "pump-b.md", "notes/pump-c.md", "pump-d.html", "pump-e.md", "pump-f.md"].map((p) => file(ME, p)),
  ]);
  for (let i = 1; i <= 6; i++) insertNode(sql.db, { id: `n${i}`, title: `Pump seal ${i}`, node_type: "part" });
  insertNode(sql.db, { id: "n-old", title: "Pump seal archived", node_type: "part", status: "archived" });
  insertNode(sql.db, { id: "n-other", title: "Chamber door", node_type: "part" });
  for (let i = 1; i <= 6; i++) insertRow(sql.db, "investigations", { id: `c${i}`, org_id: ME, created_by: ME, title: `Pump trips ${i}`, status: "active" });
  insertRow(sql.db, "investigations", { id: "c-team", org_id: TEAM, created_by: ME, title: "Pump trips in the team", status: "active" });
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
});

afterEach(() => {
  vi.useRealTimers();
});

function typeInto(field: HTMLTextAreaElement, text: string) {
  fireEvent.change(field, { target: { value: text, selectionStart: text.length, selectionEnd: text.length } });
}

async function settle(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  // The searches answer through promises of the fake bridge.
  for (let i = 0; i < 5; i++) await act(async () => await Promise.resolve());
}

describe("mentions", () => {
  it("lists five of each kind from the current space after 150 ms, and a chosen one becomes text and a chip", async () => {
    renderChat(fakeChat());
    const field = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    field.focus();
    typeInto(field, "Why does @pu");
    await settle(100);
    expect(sql.bridge.callsOf("ws_search")).toHaveLength(0);
    expect(screen.getByText("Searching...")).toBeTruthy();
    await settle(60);
    await vi.waitFor(() => expect(screen.getAllByRole("option")).toHaveLength(15));

    const options = screen.getAllByRole("option").map((o) => o.textContent);
    const kinds = (kind: string) => options.filter((t) => t!.startsWith(kind));
    expect(kinds("Workspace")).toEqual([
      "Workspacepump-a.mdpump-a.md",
      "Workspacepump-b.mdpump-b.md",
      "Workspacepump-c.mdnotes/pump-c.md",
      "Workspacepump-d.htmlpump-d.html",
      "Workspacepump-e.mdpump-e.md",
    ]);
    expect(kinds("KB")).toHaveLength(5);
    expect(kinds("KB").every((t) => /^KBPump seal \dpart$/.test(t!))).toBe(true);
    expect(kinds("Case")).toHaveLength(5);
    expect(kinds("Case").every((t) => /^CasePump trips \dactive$/.test(t!))).toBe(true);
    expect(sql.bridge.callsOf("ws_search")[0]!.args).toEqual({ args: { query: "pu" } });

    // The arrows move through the list and Enter chooses, without sending.
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(field.value).toBe("Why does @pump-b.md ");
    expect(useChatInputStore.getState().mentions).toEqual([{ type: "workspace-file", id: "pump-b.md", title: "pump-b.md", subtitle: "pump-b.md" }]);
    const chips = screen.getByLabelText("Tagged");
    expect(within(chips).getByText("pump-b.md")).toBeTruthy();
    expect(screen.queryAllByRole("option")).toHaveLength(0);

    // Deleting the mention's text takes its chip away.
    typeInto(field, "Why does @pump-b.m");
    expect(useChatInputStore.getState().mentions).toEqual([]);
    expect(screen.queryByLabelText("Tagged")).toBeNull();
  });

  it("sends the tagged mentions with the text and clears both; Escape closes the list so Enter sends", async () => {
    const chat = fakeChat();
    renderChat(chat);
    const field = screen.getByRole("textbox", { name: "Message" }) as HTMLTextAreaElement;
    field.focus();
    typeInto(field, "Compare @seal");
    await settle(200);
    await vi.waitFor(() => expect(screen.getAllByRole("option").length).toBeGreaterThan(0));
    fireEvent.mouseDown(screen.getByText("Pump seal 3"));
    expect(field.value).toBe("Compare @Pump seal 3 ");

    typeInto(field, "Compare @Pump seal 3 with @door");
    await settle(200);
    await vi.waitFor(() => expect(screen.getByText("Chamber door")).toBeTruthy());
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryAllByRole("option")).toHaveLength(0);
    fireEvent.keyDown(field, { key: "Enter" });
    expect(chat.sendMessage).toHaveBeenCalledWith("Compare @Pump seal 3 with @door", [{ type: "kb-node", id: "n3", title: "Pump seal 3" }]);
    expect(useChatInputStore.getState()).toMatchObject({ input: "", mentions: [] });
  });
});
