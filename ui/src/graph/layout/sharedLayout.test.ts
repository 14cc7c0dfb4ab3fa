import { describe, expect, it } from "vitest";

import { shapeGraphData } from "../buildGraphData";
import { syntheticRows } from "../testing/syntheticRows";
import { simulateLayout } from "./forceLayout";
import { layoutInputOf } from "./layOutGraph";
import { repulsionHelpers } from "./offThread";
import { helperOverPort, serveRepulsionOn, type PortLike } from "./repulsionPort";
import { repulsionWork, simulateLayoutShared, type RepulsionHelper } from "./sharedLayout";

const input = () => layoutInputOf(shapeGraphData(syntheticRows(400)));
const TICKS = 60;

/** Helpers that work on this thread, each with its own octree, as a worker would. */
const helpersHere = (n: number): RepulsionHelper[] =>
  Array.from({ length: n }, () => {
    const work = repulsionWork();
    return { forcesOn: async (request) => work(request) };
  });

describe("the layout with its repulsion shared among helpers", () => {
  it.each([1, 2, 5, 7])("puts every body exactly where one thread does, with %i helpers", async (helpers) => {
    expect(await simulateLayoutShared(input(), TICKS, helpersHere(helpers))).toEqual(simulateLayout(input(), TICKS));
  });

  it("answers the same when the helpers are at the other end of message ports", async () => {
    const channels = [new MessageChannel(), new MessageChannel()];
    channels.forEach((c) => serveRepulsionOn(c.port2 as unknown as PortLike));
    try {
      const helpers = channels.map((c) => helperOverPort(c.port1 as unknown as PortLike));
      expect(await simulateLayoutShared(input(), TICKS, helpers)).toEqual(simulateLayout(input(), TICKS));
    } finally {
      channels.forEach((c) => (c.port1.close(), c.port2.close()));
    }
  });

  it("works out here the shares of helpers that fail, never answer or answer late, with the same picture", async () => {
    const failing: RepulsionHelper = { forcesOn: () => Promise.reject(new Error("the helper ended")) };
    const silent: RepulsionHelper = { forcesOn: () => new Promise(() => {}) };
    const work = repulsionWork();
    let asked = 0;
    // Answers every other request only after the layout has gone on to the next tick.
    const late: RepulsionHelper = {
      forcesOn: (request) => {
        const answer = work(request);
        return asked++ % 2 === 0 ? Promise.resolve(answer) : new Promise((resolve) => setTimeout(() => resolve(answer), 5));
      },
    };
    expect(await simulateLayoutShared(input(), TICKS, [failing, silent, late, ...helpersHere(1)])).toEqual(simulateLayout(input(), TICKS));
    expect(asked).toBeGreaterThan(1);
    expect(asked).toBeLessThan(TICKS);
  });

  it.each([
    [1, 0],
    [2, 0],
    [4, 2],
    [8, 5],
    [64, 5],
  ])("on %i cores %i helpers share the repulsion", (cores, helpers) => {
    expect(repulsionHelpers(cores)).toBe(helpers);
  });
});
