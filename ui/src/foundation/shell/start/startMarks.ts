// The window's start in the page's own timeline: when the page's first frame
// was drawn and when the start page stood complete (the frame shown and its
// first queries answered), with the navigation's own marks. They are written
// once to the console as "[Zelt] start" and a JSON object of epoch
// milliseconds, which the start-up measurement reads from the web view's
// console output (scripts/measure-start.sh). Work that must not slow the
// start but should follow it at once (fetching code every view may soon need)
// waits for the complete start page with `afterStartPage`.
import type { QueryClient } from "@tanstack/react-query";

const FIRST_FRAME = "zelt-first-frame";
const START_PAGE = "zelt-start-page";
const BOOT = "zelt-boot";
const BOOTED = "zelt-booted";

const afterNextPaint = (then: () => void) => requestAnimationFrame(() => setTimeout(then, 0));

/** Notes that the main script's modules are all run and its start begins. */
export function markBoot(): void {
  performance.mark(BOOT);
}

/** Notes that the start has handed the window's content to React. */
export function markBooted(): void {
  performance.mark(BOOTED);
}

/** Notes the first frame the page draws (called once the root is rendered). */
export function markFirstFrame(): void {
  afterNextPaint(() => performance.mark(FIRST_FRAME));
}

function epochOf(name: string): number | null {
  const mark = performance.getEntriesByName(name)[0];
  return mark ? Math.round(performance.timeOrigin + mark.startTime) : null;
}

function report(): void {
  const navigation = performance.getEntriesByType("navigation")[0] as PerformanceNavigationTiming | undefined;
  const at = (ms: number | undefined) => (ms === undefined || ms <= 0 ? null : Math.round(performance.timeOrigin + ms));
  console.info(
    "[Zelt] start",
    JSON.stringify({
      navigation: Math.round(performance.timeOrigin),
      pageLoaded: at(navigation?.responseEnd),
      boot: epochOf(BOOT),
      booted: epochOf(BOOTED),
      scriptsRun: at(navigation?.domContentLoadedEventStart),
      firstFrame: epochOf(FIRST_FRAME),
      startPage: epochOf(START_PAGE),
    }),
  );
}

let reported = false;
let started = false;
const SETTLE_CHECK_MS = 25;
const afterStart: (() => void)[] = [];

/** Runs `step` once the start page stands complete (at once when it already does). */
export function afterStartPage(step: () => void): void {
  if (started) step();
  else afterStart.push(step);
}

/** Notes the start page as complete once the frame is shown and no query is still being fetched. */
export function markStartPageWhenSettled(queries: QueryClient): void {
  if (reported) return;
  reported = true;
  const check = () => {
    // The start page follows the first frame; it is complete when its queries are answered.
    if (queries.isFetching() > 0 || epochOf(FIRST_FRAME) === null) return void setTimeout(check, SETTLE_CHECK_MS);
    performance.mark(START_PAGE);
    report();
    started = true;
    for (const step of afterStart.splice(0)) step();
  };
  setTimeout(check, 0);
}
