// Which link and image targets the rendered text keeps. Known schemes and
// in-page anchors stay; another scheme is dropped; relative targets stay.
const KEPT = /^(?:https?|mailto|asset|cite|indexarea):|^#/i;

/** The target to use, or null when the link keeps only its text. */
export function linkTarget(target: string): string | null {
  const href = target.trim();
  if (KEPT.test(href)) return href;
  const beforePathQueryOrAnchor = href.split(/[?#/]/, 1)[0];
  return beforePathQueryOrAnchor.includes(":") ? null : href;
}
