// Bytes as standard Base64 text and back, for what travels to and from the
// native side and the calculation page as text.

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  // Spreading a whole large file into one call would overflow the argument list.
  const CHUNK = 0x8000;
  for (let i = 0; i < bytes.length; i += CHUNK) binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  return btoa(binary);
}

export function base64ToBytes(base64: string): Uint8Array {
  const raw = atob(base64);
  const out = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; i++) out[i] = raw.charCodeAt(i);
  return out;
}
