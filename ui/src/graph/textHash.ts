// The string hash the graph colours documents and turns links with:
// h = h × 31 + unit over the UTF-16 units, wrapping at 32 bits.

export function textHash(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
  return h;
}

/** A link's turn about the line between its ends, in radians (0 to 6.27), the same for the same ends. */
export const linkRotation = (source: string, target: string): number => (Math.abs(textHash(`${source}-${target}`)) % 628) / 100;
