// Whether this build has an update feed: the build setting ZELT_UPDATE_FEED,
// the same address the native updater checks. Without one nothing is checked,
// at start or on request. Tests choose.
declare const __ZELT_UPDATE_FEED__: string;

const BUILT_IN_FEED = typeof __ZELT_UPDATE_FEED__ === "string" ? __ZELT_UPDATE_FEED__ : "";

let feedOverride: string | null = null;

/** Tests give the build a feed, or take it away; null goes back to the build's own. */
export function setUpdateFeedForTests(feed: string | null): void {
  feedOverride = feed;
}

export const hasUpdateFeed = (): boolean => (feedOverride ?? BUILT_IN_FEED).trim() !== "";
