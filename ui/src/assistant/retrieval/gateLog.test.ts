import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { CASES, seedRetrievalSpace } from "../testing/retrievalFixture";
import { appendGateLog, MAX_GATE_LOG, parseGateLog, readGateLog } from "./gateLog";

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

const storedLog = () => (db.prepare("SELECT gate_log FROM investigations WHERE id = ?").pluck().get(CASES.unmapped) as string);
const setLog = (value: string) => db.prepare("UPDATE investigations SET gate_log = ? WHERE id = ?").run(value, CASES.unmapped);
const entry = { kind: "lookup" as const, tool: "search_kb", detail: "the encoder's resolution", query: "encoder resolution", session: "s1" };

describe("the gate log", () => {
  it("appends an entry with its id and time, and stamps the case", async () => {
    const answer = await appendGateLog(CASES.unmapped, entry);
    expect(answer.appended).toBe(true);
    expect(answer.log).toEqual([{ ...entry, id: expect.stringMatching(/^[0-9a-f-]{8}$/), at: expect.any(String) }]);
    expect(parseGateLog(storedLog())).toEqual(answer.log);
    expect(db.prepare("SELECT updated_at FROM investigations WHERE id = ?").pluck().get(CASES.unmapped)).toBe(answer.log[0].at);
  });

  it("holds at most 100 entries: the 101st is not appended and the log is unchanged", async () => {
    const full = JSON.stringify(Array.from({ length: MAX_GATE_LOG }, (_, i) => ({ id: `e${i}`, at: "2025-01-01T00:00:00.000Z", kind: "lookup", tool: "search_kb", detail: `q${i}` })));
    setLog(full);
    const answer = await appendGateLog(CASES.unmapped, entry);
    expect(answer.appended).toBe(false);
    expect(answer.log).toHaveLength(MAX_GATE_LOG);
    expect(storedLog()).toBe(full);
  });

  it.each([["not JSON", "[{oops"], ["an object", '{"kind":"lookup"}'], ["a number", "7"]])("reads a stored log that is %s as empty, and appends to a fresh one", async (_what, stored) => {
    setLog(stored);
    expect(await readGateLog(CASES.unmapped)).toEqual([]);
    const answer = await appendGateLog(CASES.unmapped, entry);
    expect(answer).toMatchObject({ appended: true, log: [expect.objectContaining({ detail: "the encoder's resolution" })] });
  });

  it("skips entries without a text detail when read", () => {
    expect(
      parseGateLog([
        { id: "a", at: "t", kind: "lookup", tool: "search_kb", detail: "kept" },
        { id: "b", at: "t", kind: "lookup", tool: "search_kb", detail: 3 },
        { id: "c", at: "t", kind: "framed", tool: "search_kb" },
        "text",
      ]).map((e) => e.id),
    ).toEqual(["a"]);
  });

  it("lets exactly as many of many appends at once in as there is room for", async () => {
    setLog(JSON.stringify(Array.from({ length: MAX_GATE_LOG - 3 }, (_, i) => ({ id: `e${i}`, at: "t", kind: "lookup", tool: "t", detail: "d" }))));
    const answers = await Promise.all(Array.from({ length: 6 }, () => appendGateLog(CASES.unmapped, entry)));
    expect(answers.filter((a) => a.appended)).toHaveLength(3);
    expect(parseGateLog(storedLog())).toHaveLength(MAX_GATE_LOG);
  });
});
