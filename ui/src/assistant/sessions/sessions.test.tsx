// Moving between and keeping conversations: editing and resending a message,
// recaps, the refusals while an answer will not stop, loading, deleting,
// renaming, the session list, the remembered session per space, the notice of
// a settled recording and the context window of the route.
import { act } from "@testing-library/react";
import { describe, expect, it, onTestFinished, vi } from "vitest";

import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { setHostedBaseUrlForTests } from "../../model/hosted/hostedService";
import { addSpace, insertRow, ME, TEAM } from "../../test/fixtures";
import { notifyIngestSettled } from "../tools";
import { openDraft, startDraft } from "../writing/drafts/draftStore";
import { PREVIOUS_STILL_STOPPING, STILL_FINALIZING, STILL_STOPPING } from "./controller/chatTexts";
import { generateRecap, RECAP_SYSTEM } from "./recap/recap";
import { chatHarnessPerTest, scriptedTurn, settle, toolMessage } from "./testing/chatHarness";

vi.mock("../chat/runChatTurn", () => ({ runChatTurn: vi.fn() }));

const bench = chatHarnessPerTest();

async function mounted() {
  const hook = bench.mount();
  await settle();
  return hook;
}

const DAY = 24 * 60 * 60 * 1000;
const ago = (ms: number) => new Date(Date.now() - ms).toISOString();
const sqlTime = (iso: string) => iso.replace("T", " ").slice(0, 19);

describe("editing a message and sending it again", () => {
  it("removes it and everything after it, with the pins, frame and drafts made since, and sends the new text", async () => {
    bench.turns(scriptedTurn({ steps: [{ text: "Check the encoder." }] }), scriptedTurn({ steps: [{ message: toolMessage("search_kb", []) }, { text: "Recalibrate." }] }));
    const { result } = await mounted();
    await act(() => result.current.sendMessage("Why does the stage drift?"));
    const picture = { name: "stage.png", type: "image/png", size: 3, arrayBuffer: async () => new Uint8Array([1, 2, 3]).buffer };
    await act(() => result.current.attachFile(picture));
    await act(() => result.current.sendMessage("How do I fix it?"));
    const session = result.current.currentSessionId;
    const second = result.current.messages[2]!;
    const kept = { id: "p-old", title: "Old", content: "1 µm", pinned_at: "2020-01-01T00:00:00.000Z" };
    const since = { id: "p-new", title: "New", content: "2 µm", pinned_at: "2999-01-01T00:00:00.000Z" };
    bench.db.prepare("UPDATE chat_sessions SET pinned_results = ?, frame = ? WHERE id = ?").run(
      JSON.stringify([kept, since]),
      JSON.stringify({ mode: "explain", topic: "Encoders", framed_at: "2999-01-01T00:00:00.000Z" }),
      session,
    );
    insertRow(bench.db, "chat_session_summaries", { session_id: session, up_to_message_id: result.current.messages[0]!.id, summary_text: "So far." });
    const draftKey = { space: ME, session, path: "notes/fix.md" };
    startDraft(draftKey, { body: "part 1", template: null, title: null, fullRewriteReason: null });

    bench.turns(scriptedTurn({ steps: [{ text: "Use the alignment routine." }] }));
    await act(() => result.current.editAndResend(second.id, "How do I fix it without venting?"));

    expect(result.current.messages.map((m) => m.content)).toEqual([
      "Why does the stage drift?",
      "Check the encoder.",
      "How do I fix it without venting?",
      "Use the alignment routine.",
    ]);
    expect(bench.rows("SELECT content FROM chat_messages ORDER BY created_at, rowid").map((r: any) => r.content)).toEqual([
      "Why does the stage drift?",
      "Check the encoder.",
      "How do I fix it without venting?",
      "Use the alignment routine.",
    ]);
    const [row] = bench.rows<{ pinned_results: string; frame: string }>("SELECT pinned_results, frame FROM chat_sessions");
    expect(JSON.parse(row!.pinned_results).map((p: { id: string }) => p.id)).toEqual(["p-old"]);
    expect(row!.frame).toBe("");
    expect(bench.rows("SELECT * FROM chat_session_summaries")).toEqual([]);
    expect(openDraft(draftKey)).toBeNull();
    expect(bench.rows("SELECT count(*) AS n FROM chat_attachments")).toEqual([{ n: 0 }]);
    expect(bench.bridge.callsOf("attachment_delete")).toHaveLength(1);
    expect(bench.files.size).toBe(0);
    const [text, , history, , , , mentions] = bench.turnCalls()[2]!;
    expect([text, mentions]).toEqual(["How do I fix it without venting?", []]);
    expect(history.map((m) => m.content)).toEqual(["Why does the stage drift?", "Check the encoder.", "How do I fix it without venting?"]);
  });
});

describe("the recap", () => {
  it.each([
    ["offered for a session updated 6 days ago", 6 * DAY, null, "Checked the chiller → replaced the filter"],
    ["not offered at 8 days", 8 * DAY, null, null],
    ["not offered once dismissed", 1 * DAY, ago(DAY / 2), null],
  ])("is %s", async (_case, age, dismissed, offered) => {
    bench.storeSession("old", [], { recap: "Checked the chiller → replaced the filter", updated_at: sqlTime(ago(age)), recap_dismissed_at: dismissed });
    const { result } = await mounted();
    expect(result.current.sessionRecap?.text ?? null).toBe(offered);
  });

  it("offers the latest conversation, not a teaching thread, and is dismissed for good", async () => {
    bench.storeSession("chat", [], { recap: "Traced a vacuum leak → found the O-ring", updated_at: ago(2 * DAY) });
    bench.storeSession("thread", [], { recap: "Taught the pump", updated_at: ago(DAY), equipment_key: "pump" });
    const first = await mounted();
    expect(first.result.current.sessionRecap).toMatchObject({ sessionId: "chat", text: "Traced a vacuum leak → found the O-ring" });
    await act(() => first.result.current.dismissRecap());
    expect(first.result.current.sessionRecap).toBeNull();
    expect(bench.rows("SELECT recap_dismissed_at IS NOT NULL AS dismissed FROM chat_sessions WHERE id = 'chat'")).toEqual([{ dismissed: 1 }]);
    first.unmount();
    expect((await mounted()).result.current.sessionRecap).toBeNull();
  });

  it("is written when the user leaves a session this visit added to", async () => {
    bench.model.answer({ when: RECAP_SYSTEM, text: ['"Asked about the chiller → filter replaced"'], finishReason: "stop" });
    bench.turns(scriptedTurn({ steps: [{ text: "Replace the filter." }] }));
    const { result } = await mounted();
    await act(() => result.current.sendMessage("The chiller alarms"));
    const session = result.current.currentSessionId;
    await act(() => result.current.clearChat());
    await vi.waitFor(() => expect(bench.rows("SELECT recap FROM chat_sessions WHERE id = ?", session)).toEqual([{ recap: "Asked about the chiller → filter replaced" }]));
    const request = bench.model.requests.find((r) => r.body.messages[0].content === RECAP_SYSTEM)!;
    expect(request.body.max_tokens).toBe(512);
    expect(request.body.messages[1].content).toBe("[user] The chiller alarms\n\n[assistant] Replace the filter.");
    // A session only looked at gets none, and one of a single message none either.
    await act(() => result.current.loadSession(session));
    await act(() => result.current.clearChat());
    bench.storeSession("single", [{ role: "user", content: "Hello" }]);
    expect(await generateRecap("single")).toBeNull();
    expect(bench.model.requests.filter((r) => r.body.messages[0].content === RECAP_SYSTEM)).toHaveLength(1);
  });
});

describe("while an answer will not stop", () => {
  it("switching sessions, a new chat and an edit are refused after their waits", async () => {
    let release!: () => void;
    bench.turns(scriptedTurn({ steps: [{ wait: new Promise<void>((r) => (release = r)) }] }));
    bench.storeSession("other", [{ role: "user", content: "Old" }]);
    const { result } = await mounted();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let sent!: Promise<void>;
    act(() => void (sent = result.current.sendMessage("Still thinking?")));
    await act(() => vi.advanceTimersByTimeAsync(0));
    const session = result.current.currentSessionId;

    const attempts: [() => Promise<void>, number, string][] = [
      [() => result.current.loadSession("other"), 2000, STILL_STOPPING],
      [() => result.current.clearChat(), 2000, PREVIOUS_STILL_STOPPING],
      [() => result.current.editAndResend(result.current.messages[0]!.id, "Changed"), 1000, STILL_FINALIZING],
    ];
    for (const [attempt, waits, refusal] of attempts) {
      let done = false;
      act(() => void attempt().then(() => (done = true)));
      await act(() => vi.advanceTimersByTimeAsync(waits - 100));
      expect(done).toBe(false);
      await act(() => vi.advanceTimersByTimeAsync(200));
      expect(done).toBe(true);
      expect(result.current.error).toBe(refusal);
      expect(result.current.currentSessionId).toBe(session);
    }
    expect(bench.bridge.callsOf("python_cancel").map((c) => c.args)).toContainEqual({ ownerId: session });
    release();
    await act(() => sent);
  });
});

describe("a stored session", () => {
  it("loads its messages in order with their model, mode, machine and summary", async () => {
    insertRow(bench.db, "chat_sessions", { id: "s", user_id: ME, org_id: ME, title: "Pump", model_mode: "turbo", equipment_key: "pump-7" });
    const add = (id: string, role: string, content: string, at: string, model: string | null = null) =>
      insertRow(bench.db, "chat_messages", { id, session_id: "s", role, content, model, created_at: at });
    add("m3", "assistant", "Hosted answer", "2026-01-02T10:00:02.000Z", "claude-sonnet-5");
    add("m1", "user", "Question", "2026-01-02 10:00:00");
    add("m2", "assistant", "Own answer", "2026-01-02T10:00:01.000Z", "own-model:llama3");
    insertRow(bench.db, "chat_session_summaries", { session_id: "s", up_to_message_id: "m1", summary_text: "Q." });
    bench.turns(scriptedTurn());
    const { result } = await mounted();
    await act(() => result.current.loadSession("s"));
    expect(result.current.messages.map((m) => [m.id, m.servedBy])).toEqual([
      ["m1", undefined],
      ["m2", "Your own model, llama3"],
      ["m3", undefined],
    ]);
    expect(result.current.messages[0]!.timestamp).toBe("2026-01-02T10:00:00.000Z");
    expect([result.current.modelMode, result.current.contextFullness, result.current.latestSummary]).toEqual(["standard", 0, { upToMessageId: "m1", text: "Q." }]);
    await act(() => result.current.sendMessage("More"));
    expect(bench.turnCalls()[0]![7]).toMatchObject({ equipmentKey: "pump-7", modelMode: "standard" });
  });

  it("is deleted with its messages, and a deleted current one is replaced by a new chat", async () => {
    bench.turns(scriptedTurn());
    const { result } = await mounted();
    await act(() => result.current.sendMessage("Delete me later"));
    const session = result.current.currentSessionId;
    await act(() => result.current.toggleHistory());
    expect(result.current.sessions.map((s) => s.id)).toEqual([session]);
    await act(() => result.current.deleteSession(session));
    expect(result.current.currentSessionId).not.toBe(session);
    expect(result.current.messages).toEqual([]);
    expect(result.current.sessions).toEqual([]);
    expect(bench.rows("SELECT count(*) AS n FROM chat_messages")).toEqual([{ n: 0 }]);
  });

  it("is renamed with a trimmed title, a blank one ignored, a failure told", async () => {
    bench.storeSession("s", []);
    const { result } = await mounted();
    await act(() => result.current.toggleHistory());
    await act(() => result.current.renameSession("s", "  Turbo pump noise  "));
    await act(() => result.current.renameSession("s", "   "));
    expect(bench.rows("SELECT title FROM chat_sessions")).toEqual([{ title: "Turbo pump noise" }]);
    expect(result.current.sessions[0]!.title).toBe("Turbo pump noise");
    bench.db.exec("CREATE TRIGGER refuse BEFORE UPDATE ON chat_sessions BEGIN SELECT RAISE(ABORT, 'locked'); END");
    await act(() => result.current.renameSession("s", "Other"));
    expect(result.current.error).toBe("Failed to rename session");
  });

  it("keeps its model mode once stored", async () => {
    bench.turns(scriptedTurn());
    const { result } = await mounted();
    await act(() => result.current.setModelMode("deep"));
    await act(() => result.current.sendMessage("Deep question"));
    expect(bench.rows("SELECT model_mode FROM chat_sessions")).toEqual([{ model_mode: "deep" }]);
    await act(() => result.current.setModelMode("quick"));
    expect(bench.rows("SELECT model_mode FROM chat_sessions")).toEqual([{ model_mode: "quick" }]);
    expect(bench.turnCalls()[0]![7].modelMode).toBe("deep");
  });
});

describe("the session list", () => {
  it("holds the space's 50 newest sessions", async () => {
    addSpace(bench.db, TEAM);
    for (let i = 0; i < 52; i++) bench.storeSession(`s${i}`, [], { created_at: new Date(Date.UTC(2026, 0, 1, 0, i)).toISOString() });
    bench.storeSession("team", [], { space_id: TEAM, created_at: "2027-01-01T00:00:00.000Z" });
    const { result } = await mounted();
    await act(() => result.current.toggleHistory());
    expect(result.current.showHistory).toBe(true);
    expect(result.current.sessions).toHaveLength(50);
    expect(result.current.sessions[0]).toEqual({ id: "s51", title: "Session s51", createdAt: "2026-01-01T00:51:00.000Z", totalCost: 0 });
    expect(result.current.sessions.some((s) => s.id === "team")).toBe(false);
    await act(() => result.current.toggleHistory());
    expect(result.current.showHistory).toBe(false);
  });
});

describe("the conversation of each space", () => {
  it("is remembered for the run and opened again", async () => {
    addSpace(bench.db, TEAM);
    bench.turns(scriptedTurn({ steps: [{ text: "Personal answer" }] }), scriptedTurn({ steps: [{ text: "Team answer" }] }));
    const first = await mounted();
    await act(() => first.result.current.sendMessage("Personal question"));
    const personal = first.result.current.currentSessionId;
    first.unmount();

    const again = await mounted();
    expect(again.result.current.currentSessionId).toBe(personal);
    expect(again.result.current.messages.map((m) => m.content)).toEqual(["Personal question", "Personal answer"]);

    await act(async () => useSpaceStore.getState().setCurrentSpace(TEAM, "team"));
    await settle();
    expect(again.result.current.messages).toEqual([]);
    await act(() => again.result.current.sendMessage("Team question"));
    expect(bench.rows("SELECT org_id, space_id FROM chat_sessions WHERE id = ?", again.result.current.currentSessionId)).toEqual([{ org_id: ME, space_id: TEAM }]);

    await act(async () => useSpaceStore.getState().setCurrentSpace(ME, "personal"));
    await settle();
    expect(again.result.current.currentSessionId).toBe(personal);
  });
});

describe("a settled recording", () => {
  it("is told once in the chat and stored", async () => {
    const changed = vi.fn();
    window.addEventListener("workspace-changed", changed);
    bench.turns(scriptedTurn());
    const { result } = await mounted();
    await act(() => result.current.sendMessage("Record this note"));
    act(() => {
      notifyIngestSettled("doc-1", { title: "Pump notes", failed: false, nodes: 12, links: 3 });
      notifyIngestSettled("doc-1", { title: "Pump notes", failed: false, nodes: 12, links: 3 });
      notifyIngestSettled("doc-2", { title: "", failed: true, nodes: 0, links: 0 });
    });
    await settle();
    window.removeEventListener("workspace-changed", changed);
    const texts = [
      "Recorded Pump notes to the knowledge base: 12 items extracted, 3 links connected into existing knowledge.",
      "Recording the note did not finish. The note is saved as a document; open the card above to retry.",
    ];
    expect(result.current.messages.slice(-2).map((m) => m.content)).toEqual(texts);
    expect(bench.rows("SELECT content FROM chat_messages ORDER BY created_at, rowid").slice(-2).map((r: any) => r.content)).toEqual(texts);
    expect(changed).toHaveBeenCalledTimes(2);
  });
});

describe("the context window", () => {
  it("is the own server's prompt budget or the hosted 200,000, and the fullness follows a change of route", async () => {
    // Only a build with the hosted models has a second route.
    setHostedBaseUrlForTests("https://models.zelt.test/v1");
    onTestFinished(() => setHostedBaseUrlForTests(null));
    bench.turns(scriptedTurn({ result: { contextTokens: 28_672, contextWindow: 57_344 } }));
    const { result } = await mounted();
    await vi.waitFor(() => expect(result.current.contextWindow).toBe(57_344));
    await act(() => result.current.sendMessage("How full is it?"));
    expect(result.current.contextFullness).toBe(0.5);
    await act(async () => useSettingsStore.setState({ useOwnModel: false }));
    await vi.waitFor(() => expect(result.current.contextWindow).toBe(200_000));
    expect(result.current.contextFullness).toBeCloseTo(0.14336, 5);
  });
});
