// @vitest-environment jsdom
// The start's marks in the page's timeline, as the start-up measurement reads
// them: one console line once the first frame is drawn and no query is
// fetching any more.
import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";

import { afterStartPage, markFirstFrame, markStartPageWhenSettled } from "./startMarks";

afterEach(() => vi.restoreAllMocks());

describe("the start's marks", () => {
  it("says when the first frame was drawn and when the start page's queries were answered, once", async () => {
    const info = vi.spyOn(console, "info").mockImplementation(() => {});
    const queries = new QueryClient();
    let answer!: (rows: string[]) => void;
    void queries.fetchQuery({ queryKey: ["start-page"], queryFn: () => new Promise<string[]>((r) => (answer = r)) });
    const after = vi.fn();
    afterStartPage(after);
    markFirstFrame();
    markStartPageWhenSettled(queries);
    markStartPageWhenSettled(queries);
    await new Promise((r) => setTimeout(r, 100));
    expect(info).not.toHaveBeenCalled();
    expect(after).not.toHaveBeenCalled();
    answer([]);
    await vi.waitFor(() => expect(info).toHaveBeenCalledTimes(1));
    expect(after).toHaveBeenCalledTimes(1);
    const late = vi.fn();
    afterStartPage(late);
    expect(late).toHaveBeenCalledTimes(1);
    const [tag, json] = info.mock.calls[0] as [string, string];
    const marks = JSON.parse(json);
    expect(tag).toBe("[Zelt] start");
    expect(marks.firstFrame).toBeGreaterThanOrEqual(marks.navigation);
    expect(marks.startPage).toBeGreaterThanOrEqual(marks.firstFrame);
  });
});
