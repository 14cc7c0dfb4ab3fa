// These two functions also run inside checked pages, embedded by their source
// text: they use nothing but their arguments and the language itself.

/**
 * The WCAG 2 contrast ratio of a text colour over a background ("#rgb",
 * "#rrggbb", "rgb(…)" or "rgba(…)", with commas, spaces or "/" before the
 * alpha); the foreground is blended over the background by its alpha.
 * Undefined when either colour cannot be read.
 */
export function contrastRatio(foreground: string, background: string): number | undefined {
  function parse(text: string): number[] | undefined {
    const t = String(text).trim().toLowerCase();
    let m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/.exec(t);
    if (m) {
      let hex = m[1];
      if (hex.length === 3) hex = hex[0] + hex[0] + hex[1] + hex[1] + hex[2] + hex[2];
      return [parseInt(hex.slice(0, 2), 16), parseInt(hex.slice(2, 4), 16), parseInt(hex.slice(4, 6), 16), 1];
    }
    m = /^rgba?\(\s*([-+.\d]+)[\s,]+([-+.\d]+)[\s,]+([-+.\d]+)(?:[\s,/]+([-+.\d]+%?))?\s*\)$/.exec(t);
    if (!m) return undefined;
    const rgb = [Number(m[1]), Number(m[2]), Number(m[3])];
    let alpha = 1;
    if (m[4] !== undefined) alpha = m[4].endsWith("%") ? Number(m[4].slice(0, -1)) / 100 : Number(m[4]);
    if (rgb.some((c) => !isFinite(c)) || !isFinite(alpha)) return undefined;
    return [rgb[0], rgb[1], rgb[2], alpha];
  }
  function luminance(c: number[]): number {
    const channel = (v: number) => {
      const s = v / 255;
      return s <= 0.03928 ? s / 12.92 : Math.pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
  }
  const fg = parse(foreground);
  const bg = parse(background);
  if (!fg || !bg) return undefined;
  const a = fg[3];
  const blended = [0, 1, 2].map((i) => fg[i] * a + bg[i] * (1 - a));
  const l1 = luminance(blended);
  const l2 = luminance(bg);
  return (Math.max(l1, l2) + 0.05) / (Math.min(l1, l2) + 0.05);
}

/** The WCAG minimum for text of this size and weight: 3 for large text, else 4.5. */
export function contrastMinimum(fontSizePx: number, fontWeight: number): number {
  const large = fontSizePx >= 24 || (fontSizePx >= 18.66 && fontWeight >= 700);
  return large ? 3 : 4.5;
}
