// Record ids are made on the front end before the insert.

/** A random version-4 UUID in its canonical lower-case form. */
export const newId = (): string => crypto.randomUUID().toLowerCase();

const BASE36 = "0123456789abcdefghijklmnopqrstuvwxyz";

function randomBase36(length: number): string {
  let out = "";
  while (out.length < length) {
    for (const byte of crypto.getRandomValues(new Uint8Array(length))) {
      // 252 = 7 × 36: larger bytes are skipped so every character is equally likely.
      if (byte < 252 && out.length < length) out += BASE36[byte % 36];
    }
  }
  return out;
}

const timedId = (prefix: string): string => `${prefix}_${Date.now()}_${randomBase36(8)}`;

/** A stored document: "doc_" + milliseconds since the epoch + "_" + 8 base-36 characters. */
export const newDocumentId = (): string => timedId("doc");

/** A workspace note copied into the knowledge base. */
export const newNoteId = (): string => timedId("note");

/**
 * Whether a name is a machine-made id rather than a name a person gave: a
 * UUID, or a long run of hexadecimal digits (a container's host name). Views
 * show such a thing by what it is, never as its name.
 */
export const isMachineMadeId = (text: string): boolean =>
  /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(text.trim()) || /^(?=.*\d)[0-9a-f]{12,}$/i.test(text.trim());
