import { describe, expect, it } from "vitest";

import { cleanRecap, recapRequestText } from "./recap";

describe("the recap", () => {
  it.each([
    ['"Investigated CMP polish failure → wrote a note"', "Investigated CMP polish failure → wrote a note"],
    ["  Searched EUV dose specs → none found  ", "Searched EUV dose specs → none found"],
    ['""Quoted twice""', '"Quoted twice"'],
    ["“Curly” → kept inside”", "Curly” → kept inside"],
    ["r".repeat(250), "r".repeat(200)],
  ])("%j is kept as %j", (answer, recap) => {
    expect(cleanRecap(answer)).toBe(recap);
  });

  it("reads the newest 30 messages oldest first, each cut to 800", () => {
    const messages = Array.from({ length: 32 }, (_, i) => ({ role: i % 2 ? "assistant" : "user", content: i === 31 ? "z".repeat(900) : `m${i}` }));
    const text = recapRequestText(messages);
    const parts = text.split("\n\n");
    expect(parts).toHaveLength(30);
    expect(parts[0]).toBe("[user] m2");
    expect(parts[29]).toBe(`[assistant] ${"z".repeat(800)}`);
  });
});
