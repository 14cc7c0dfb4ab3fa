import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useSpaceStore, type CurrentUser } from "../../stores/spaceStore";
import { enterSpace, installSpaceWork, resetSpaceWorkForTests } from "./enterSpace";

const user: CurrentUser = { id: "u1", orgId: "u1", teamId: "u1", name: "ada", email: "", role: "engineer" };

beforeEach(() => {
  vi.useFakeTimers();
  resetSpaceWorkForTests();
  useSpaceStore.getState().setCurrentUser(user);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** A load the test settles when it wants, in any order. */
function deferred<T>() {
  let resolve: (v: T) => void = () => {};
  let reject: (e: unknown) => void = () => {};
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

describe("entering a space", () => {
  it("resumes the consolidation jobs 15 s later, once per space per page load", async () => {
    const resumed: string[] = [];
    installSpaceWork({ resumeConsolidationJobs: (space) => void resumed.push(space) });
    enterSpace("u1", user);
    await vi.advanceTimersByTimeAsync(14_999);
    expect(resumed).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(resumed).toEqual(["u1"]);
    enterSpace("team", user);
    enterSpace("u1", user);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(resumed).toEqual(["u1", "team"]);
  });

  it("indexes the space's notes at once", async () => {
    const indexed: string[] = [];
    installSpaceWork({ indexWorkspaceNotes: (space) => void indexed.push(space) });
    enterSpace("u1", user);
    await vi.advanceTimersByTimeAsync(0);
    expect(indexed).toEqual(["u1"]);
  });

  it.each([
    ["the later load wins when the earlier one answers last", ["second", "first"], "profile B"],
    ["the later load wins when it answers last too", ["first", "second"], "profile B"],
  ])("%s", async (_case, order, applied) => {
    const loads = [deferred<unknown>(), deferred<unknown>()];
    let n = 0;
    const made: unknown[] = [];
    installSpaceWork({ loadWorkflowProfile: () => loads[n++].promise, applyWorkflowProfile: (p) => void made.push(p) });
    enterSpace("u1", user);
    enterSpace("u1", user);
    const answers = { first: () => loads[0].resolve("profile A"), second: () => loads[1].resolve("profile B") };
    for (const which of order) {
      answers[which as keyof typeof answers]();
      await vi.advanceTimersByTimeAsync(0);
    }
    expect(made).toEqual([applied]);
  });

  it("a failed profile load logs and the default applies", async () => {
    const made: unknown[] = [];
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    installSpaceWork({
      loadWorkflowProfile: () => Promise.reject(new Error("no such table")),
      applyWorkflowProfile: (p) => void made.push(p),
    });
    enterSpace("u1", user);
    await vi.advanceTimersByTimeAsync(0);
    expect(warn).toHaveBeenCalledWith("[workflow] profile load failed; using default");
    expect(made).toEqual([null]);
  });

  it("a profile of a space left meanwhile is dropped", async () => {
    const load = deferred<unknown>();
    const made: unknown[] = [];
    installSpaceWork({ loadWorkflowProfile: () => load.promise, applyWorkflowProfile: (p) => void made.push(p) });
    enterSpace("u1", user);
    useSpaceStore.getState().setCurrentSpace("team", "team");
    load.resolve("profile of u1");
    await vi.advanceTimersByTimeAsync(0);
    expect(made).toEqual([]);
  });
});
