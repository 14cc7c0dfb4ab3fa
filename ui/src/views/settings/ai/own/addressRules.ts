// What the own-model view tells from an address, with the native side's own
// rule for "this computer": localhost, ::1 (bracketed or not) and 127.0.0.0/8.
import { DEFAULT_ADDRESS } from "./ownModelTexts";

function parsed(address: string): URL | null {
  try {
    return new URL(address.trim());
  } catch {
    return null;
  }
}

export function isLoopbackHost(host: string): boolean {
  const h = host.toLowerCase().replace(/\.$/, "");
  if (h === "localhost" || h === "::1" || h === "[::1]") return true;
  const parts = h.split(".");
  return parts.length === 4 && parts[0] === "127" && parts.every((p) => /^\d{1,3}$/.test(p) && Number(p) <= 255);
}

/** A plain-http address of another computer: the conversation would travel unencrypted. */
export function isUnencryptedRemote(address: string): boolean {
  const url = parsed(address);
  return url !== null && url.protocol === "http:" && !isLoopbackHost(url.hostname);
}

/** The host (with its port) the user recognises the server by. */
export function hostOf(address: string): string {
  return parsed(address)?.host ?? address.trim();
}

/** The address as it is saved: trimmed, without trailing slashes, or the default. */
export function savedAddress(address: string): string {
  const trimmed = address.trim().replace(/\/+$/, "");
  return trimmed === "" ? DEFAULT_ADDRESS : trimmed;
}
