import { afterEach, describe, expect, it, vi } from "vitest";

import { ME, signIn, signOut } from "../../../test/fixtures";
import { newDocumentId, newId, newNoteId } from "./ids";
import { authorStamp, changeStamp, currentActor, entryStamp } from "./stamps";
import { nowIso, parseTimestamp } from "./time";

describe("timestamps", () => {
  it.each([
    ["2026-01-31 08:05:09", Date.UTC(2026, 0, 31, 8, 5, 9)],
    ["2026-01-31T08:05:09.000Z", Date.UTC(2026, 0, 31, 8, 5, 9)],
    ["2026-01-31T08:05:09.123Z", Date.UTC(2026, 0, 31, 8, 5, 9, 123)],
    ["not a time", null],
    ["", null],
    [null, null],
  ])("%j", (text, instant) => {
    expect(parseTimestamp(text)?.getTime() ?? null).toBe(instant);
  });

  it("writes the ISO form with milliseconds", () => {
    vi.useFakeTimers({ now: Date.UTC(2026, 0, 31, 8, 5, 9, 7) });
    expect(nowIso()).toBe("2026-01-31T08:05:09.007Z");
    vi.useRealTimers();
  });
});

describe("ids", () => {
  it.each([
    ["a record", newId, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/],
    ["a document", newDocumentId, /^doc_\d{13}_[0-9a-z]{8}$/],
    ["a workspace note", newNoteId, /^note_\d{13}_[0-9a-z]{8}$/],
  ])("%s", (_name, make, shape) => {
    const ids = new Set(Array.from({ length: 50 }, make));
    for (const id of ids) expect(id).toMatch(shape);
    expect(ids.size).toBe(50);
  });

  it("a document id carries the time of its making", () => {
    vi.useFakeTimers({ now: 1767168000123 });
    expect(newDocumentId()).toMatch(/^doc_1767168000123_/);
    vi.useRealTimers();
  });
});

describe("stamps", () => {
  afterEach(() => {
    signOut();
    vi.useRealTimers();
  });

  it("name the current user, or the given one", () => {
    vi.useFakeTimers({ now: Date.UTC(2026, 0, 31) });
    signIn();
    expect(currentActor()).toBe(ME);
    expect(authorStamp()).toEqual({ added_by: ME, changed_by: ME });
    expect(authorStamp("u2")).toEqual({ added_by: "u2", changed_by: "u2" });
    expect(changeStamp()).toEqual({ updated_at: "2026-01-31T00:00:00.000Z", changed_by: ME });
    expect(entryStamp()).toEqual({ uid: expect.stringMatching(/^[0-9a-f-]{36}$/), by: ME });
  });

  it("without a user: null actors, and an entry without `by`", () => {
    expect(currentActor()).toBeNull();
    expect(authorStamp()).toEqual({ added_by: null, changed_by: null });
    expect(changeStamp().changed_by).toBeNull();
    expect(Object.keys(entryStamp())).toEqual(["uid"]);
  });
});
