// A formula to KaTeX's HTML in two tries: strict and raising first; on an
// error the failure is recorded and the formula is drawn again leniently,
// where KaTeX draws what it cannot read in the error colour instead of failing.
import katex from "katex";

/** `note`: why the formula was drawn leniently, when it was not only strictness. */
export type MathResult = { html: string; note?: string } | { error: string };

// Bounds against formulas written to exhaust the page (macro loops, huge sizes).
const LIMITS = { trust: false, maxExpand: 1000, maxSize: 50 } as const;

export const MATH_WARNING = "Could not render math with KaTeX";

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const onlyStrictness = (message: string) => /strict mode is set to/.test(message);

export function renderMath(tex: string, display: boolean): MathResult {
  let first: string;
  try {
    return { html: katex.renderToString(tex, { ...LIMITS, displayMode: display, throwOnError: true, strict: "error" }) };
  } catch (e) {
    first = messageOf(e);
    console.warn(MATH_WARNING, first);
  }
  try {
    const html = katex.renderToString(tex, { ...LIMITS, displayMode: display, throwOnError: false, strict: false });
    return onlyStrictness(first) ? { html } : { html, note: first };
  } catch (second) {
    return { error: messageOf(second) };
  }
}
