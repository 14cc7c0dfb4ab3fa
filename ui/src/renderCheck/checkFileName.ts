/**
 * The copy's file name in "html-preview": "check-" + a 32-bit djb2-xor hash of
 * "{space}/{path}" over UTF-16 units, lower-case hex without leading zeros.
 * The same page always gets the same file, so a check overwrites the last one.
 */
export function checkFileName(spaceId: string, path: string): string {
  const text = `${spaceId}/${path}`;
  let h = 5381;
  for (let i = 0; i < text.length; i++) h = (Math.imul(h, 33) ^ text.charCodeAt(i)) >>> 0;
  return `check-${h.toString(16)}.html`;
}
