// The address of the maker's join page, which every invitation link starts
// with: the build setting ZELT_JOIN_PAGE, handed to the front end's build.
declare const __ZELT_JOIN_PAGE__: string;

const BUILT_IN_JOIN_PAGE = typeof __ZELT_JOIN_PAGE__ === "string" && __ZELT_JOIN_PAGE__ !== "" ? __ZELT_JOIN_PAGE__ : "https://example.com/join";

export let JOIN_PAGE = BUILT_IN_JOIN_PAGE;

/** The application's deep-link scheme, which the join page opens Zelt with. */
export const DEEP_LINK_PREFIX = "zelt://";

/** Tests point the join page elsewhere; null goes back to the build's own. */
export function setJoinPageForTests(page: string | null): void {
  JOIN_PAGE = page ?? BUILT_IN_JOIN_PAGE;
}
