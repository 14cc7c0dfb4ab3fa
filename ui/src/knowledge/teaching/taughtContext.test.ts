import { describe, expect, it } from "vitest";

import { renderTaughtContext } from "./taughtContext";

const HEADER = "USER-TAUGHT CONTEXT (verified by the machine's engineer; newest first, trust over extracted text):";
let serial = 0;
const event = (kind: string, payload: Record<string, unknown>, minute: number, context_version = 1) => ({
  id: `e${String(++serial).padStart(3, "0")}`,
  kind,
  payload,
  context_version,
  created_at: `2026-03-01 10:${String(minute).padStart(2, "0")}:00`,
});

describe("renderTaughtContext", () => {
  const long = (minute: number) => event("fact", { note: "x".repeat(900) }, minute, minute);
  const five = [50, 40, 30, 20, 10].map(long);

  it("five long events give four 400-character lines within 2,000 characters", () => {
    const lines = renderTaughtContext(five).split("\n");
    expect(lines[0]).toBe(HEADER);
    expect(lines.slice(1).map((l) => l.length)).toEqual([400, 400, 400, 400]);
    expect(lines[1]).toBe(`- [v50 Verified fact] ${"x".repeat(397 - 22)}...`);
    // Counted with a line break after each line, header included.
    expect(renderTaughtContext(five).length + 1).toBe(1703);
  });

  it("a later short event still fits after the one that did not", () => {
    const lines = renderTaughtContext([...five, event("answer", { answer: "Use the 24 V rail." }, 5, 2)]).split("\n");
    expect(lines).toHaveLength(6);
    expect(lines[5]).toBe("- [v2 Answered] Use the 24 V rail.");
  });

  it.each([
    ["a correction", event("correction", { before: "p. 4 says 5 bar", after: "it is 5 mbar", note: "typo" }, 1, 3), "- [v3 Corrected] p. 4 says 5 bar -> it is 5 mbar"],
    ["an answer", event("answer", { question: "Which fuse?", answer: " F3 \n (slow) " }, 1, 4), "- [v4 Answered] Q: Which fuse? A: F3 (slow)"],
    ["a filled field", event("answer", { answer: "12 kV", field: "value" }, 1, 5), "- [v5 Answered] [fills: value] 12 kV"],
    ["only a question", event("scope", { question: "Is this the B model?" }, 1, 6), "- [v6 Scope] Is this the B model?"],
    ["an unknown kind", event("renamed", { after: "SEM-7" }, 1, 7), "- [v7 renamed] SEM-7"],
  ])("%s", (_story, e, line) => {
    expect(renderTaughtContext([e])).toBe(`${HEADER}\n${line}`);
  });

  it("skips dismissals and events without text; nothing to say gives no text", () => {
    expect(renderTaughtContext([event("dismissal", { question: "Asked?" }, 2), event("fact", { note: "  " }, 1)])).toBe("");
    expect(renderTaughtContext([])).toBe("");
  });

  it("orders by time first, then version, then id", () => {
    const text = renderTaughtContext([
      event("fact", { note: "older" }, 1, 9),
      { ...event("fact", { note: "same time, lower version" }, 3, 1), created_at: "2026-03-01T10:03:00.000Z" },
      event("fact", { note: "same time, higher version" }, 3, 2),
    ]);
    expect(text.split("\n").slice(1)).toEqual([
      "- [v2 Verified fact] same time, higher version",
      "- [v1 Verified fact] same time, lower version",
      "- [v9 Verified fact] older",
    ]);
  });
});
