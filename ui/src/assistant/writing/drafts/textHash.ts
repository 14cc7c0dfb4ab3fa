// The hash by which a sealed draft recognises its last part: the 32-bit FNV-1a
// hash over the text's UTF-16 code units, in lower-case hexadecimal, a hyphen
// and the text's length.
const OFFSET_BASIS = 2166136261;
const PRIME = 16777619;

export function textHash(text: string): string {
  let hash = OFFSET_BASIS;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, PRIME) >>> 0;
  }
  return `${hash.toString(16).padStart(8, "0")}-${text.length}`;
}
