// A LIKE pattern that finds the text as it is: "%", "_" and the escape
// character itself are escaped, for use with ESCAPE '\'.
export const LIKE_ESCAPE = "\\";

export const containsPattern = (text: string): string => `%${text.replace(/[\\%_]/g, (c) => `${LIKE_ESCAPE}${c}`)}%`;
