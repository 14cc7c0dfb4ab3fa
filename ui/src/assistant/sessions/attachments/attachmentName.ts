// The name an attached file is stored under. The name comes from the
// computer and may carry a path: only its last part is kept, control
// characters become "_", and a name that would point elsewhere is refused
// before anything is written.

/** The native side's answer for a name it refuses; the same words are shown here. */
export const INVALID_FILENAME = "Invalid filename";

/** The stored name, or null when it must be refused (empty, "." or "..", or holding ".." as the native side refuses). */
export function attachmentFileName(name: string): string | null {
  const last = name.split(/[/\\]/).pop() ?? "";
  const safe = last.replace(/[\u0000-\u001f\u007f]/g, "_");
  if (safe === "" || safe === "." || safe.includes("..")) return null;
  return safe;
}
