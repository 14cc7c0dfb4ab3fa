// A note keeps the line breaks it was read with: a file that used "\r\n" is
// written with "\r\n" again, whatever the editor made of its lines.

export const usesCrlf = (text: string) => text.includes("\r\n");

/** The text as it goes to disk: every line break "\r\n" for a "\r\n" file, else as it is. */
export const textToWrite = (text: string, crlf: boolean) => (crlf ? text.replace(/\r?\n/g, "\r\n") : text);

/** Whether two texts are the same once "\r\n" is read as "\n". */
export const sameText = (a: string, b: string) => a.replace(/\r\n/g, "\n") === b.replace(/\r\n/g, "\n");
