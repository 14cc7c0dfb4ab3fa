// The graph's layout, worked out once per load without drawing: a 3-D force
// simulation (links by node id, many-body repulsion, centring) run for a
// number of ticks that grows with the graph, then every node fixed where it
// stopped, so the view shows a still picture at once and never simulates.
// The store's loader runs it in a worker, so that a large space is arranged
// while the window goes on answering.
export { fixedAt, isLaidOut, LAYOUT_SLICE_MS, layOutGraph, layOutGraphInSlices, layoutInputOf, layoutTicks, MAX_LAYOUT_TICKS, MIN_LAYOUT_TICKS } from "./layOutGraph";
export { layOutGraphOffThread } from "./offThread";
