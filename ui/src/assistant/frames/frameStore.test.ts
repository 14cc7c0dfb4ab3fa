// @vitest-environment jsdom
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { PAGE_EVENTS } from "../../foundation/shell/page/pageEvents";
import { addMe, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { SESSION, seedRetrievalSpace } from "../testing/retrievalFixture";
import { clearFrameSince, parseFrame, readFrame, saveFrame } from "./frameStore";
import type { ExplainFrame } from "./frameTypes";

let db: Database;
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  seedRetrievalSpace(db);
  signIn();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const frame: ExplainFrame = {
  mode: "explain",
  case_id: null,
  topic: "Stage drift",
  audience: "Night shift",
  depth: "overview",
  assumes: "",
  decision: "Whether to call service",
  framed_at: "2025-01-10T10:00:00.000Z",
};
const stored = () => db.prepare("SELECT frame FROM chat_sessions WHERE id = ?").pluck().get(SESSION);

describe("a conversation's frame", () => {
  it("is stored with the session, read back, and each change is told to the views", async () => {
    const heard = vi.fn();
    window.addEventListener(PAGE_EVENTS.frameChanged, heard);
    expect(await saveFrame(SESSION, frame)).toBe(true);
    expect(await readFrame(SESSION)).toEqual(frame);
    expect(await saveFrame(SESSION, null)).toBe(true);
    expect(stored()).toBe("");
    expect(await readFrame(SESSION)).toBeNull();
    window.removeEventListener(PAGE_EVENTS.frameChanged, heard);
    expect(heard.mock.calls.map(([e]) => (e as CustomEvent).detail)).toEqual([{ sessionId: SESSION }, { sessionId: SESSION }]);
  });

  it("is not saved for a conversation not stored yet", async () => {
    expect(await saveFrame("s-unsaved", frame)).toBe(false);
  });

  it("reads missing lists as empty and a missing assumes as empty text; unreadable values are no frame", () => {
    expect(parseFrame('{"mode":"design","question":"Q","framed_at":"t"}')).toEqual({
      mode: "design",
      case_id: null,
      question: "Q",
      options: [],
      constraints: [],
      criteria: [],
      knowledge_needs: [],
      framed_at: "t",
    });
    expect(parseFrame('{"mode":"explain","topic":"T","audience":"A","depth":"expert","decision":"D"}')).toMatchObject({ assumes: "" });
    for (const value of ["", "{", '{"mode":"other"}', "[]", null]) expect(parseFrame(value)).toBeNull();
  });

  it("is cleared by an edit made before it was framed, and kept by one made after", async () => {
    await saveFrame(SESSION, frame);
    expect(await clearFrameSince(SESSION, "2025-01-10T10:00:01.000Z")).toBe(false);
    expect(await readFrame(SESSION)).not.toBeNull();
    expect(await clearFrameSince(SESSION, "2025-01-10 10:00:00")).toBe(true);
    expect(await readFrame(SESSION)).toBeNull();
  });
});
