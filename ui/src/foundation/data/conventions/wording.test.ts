import { describe, expect, it } from "vitest";

import { counted, nounFor } from "./counts";
import { formatDate, formatDateTime, formatListDate, formatTime, formatTimeWithSeconds } from "./dates";
import { isMachineMadeId } from "./ids";

describe("counts", () => {
  it.each([
    [0, "page", undefined, "0 pages"],
    [1, "page", undefined, "1 page"],
    [17, "page", undefined, "17 pages"],
    [1, "entry", "entries", "1 entry"],
    [2, "entry", "entries", "2 entries"],
  ])("%i %s", (n, one, many, text) => {
    expect(counted(n, one, many)).toBe(text);
    expect(nounFor(n, one, many)).toBe(text.slice(String(n).length + 1));
  });
});

describe("dates and times", () => {
  // A local time, so the expectations hold in any time zone the tests run in.
  const at = new Date(2026, 2, 4, 9, 5, 7);

  it.each([
    ["en-US", "Mar 4, 2026", "Mar 4, 2026, 9:05 AM", "9:05 AM", "9:05:07 AM"],
    ["en-GB", "4 Mar 2026", "4 Mar 2026, 09:05", "09:05", "09:05:07"],
    ["de-DE", "04.03.2026", "04.03.2026, 09:05", "09:05", "09:05:07"],
  ])("in %s", (locale, date, dateTime, time, withSeconds) => {
    expect(formatDate(at, locale)).toBe(date);
    expect(formatDateTime(at, locale)).toBe(dateTime);
    expect(formatTime(at, locale)).toBe(time);
    expect(formatTimeWithSeconds(at, locale)).toBe(withSeconds);
  });

  it("reads both stored forms of a time as the same instant", () => {
    const stored = new Date(Date.UTC(2026, 0, 31, 8, 5, 9));
    expect(formatDateTime("2026-01-31 08:05:09", "en-US")).toBe(formatDateTime(stored, "en-US"));
    expect(formatDateTime("2026-01-31T08:05:09.000Z", "en-US")).toBe(formatDateTime(stored, "en-US"));
  });

  it.each([["not a time"], [""], [null], [undefined], [new Date(Number.NaN)]])("writes nothing for %j", (time) => {
    expect(formatDate(time)).toBe("");
    expect(formatDateTime(time)).toBe("");
    expect(formatTime(time)).toBe("");
    expect(formatListDate(time)).toBe("");
  });

  it("leaves the year out of a list's dates within the current year only", () => {
    const now = new Date(2026, 11, 18);
    expect(formatListDate(at, now, "en-US")).toBe("Mar 4");
    expect(formatListDate(new Date(2025, 2, 4), now, "en-US")).toBe("Mar 4, 2025");
  });
});

describe("machine-made ids", () => {
  it.each([
    ["3f2b8c1e-9d4a-4e2b-8f6a-1c2d3e4f5a6b", true],
    ["3F2B8C1E9D4A4E2B8F6A1C2D3E4F5A6B", true],
    ["lab-laptop", false],
    ["Anna's workstation", false],
    ["", false],
  ])("%j", (text, machineMade) => {
    expect(isMachineMadeId(text)).toBe(machineMade);
  });
});
