// Own servers that refused a forced tool call in this run of the program:
// their structured calls go straight to JSON mode. Kept in memory only, so a
// server that is fixed gets its tools back at the next start.
const jsonOnly = new Set<string>();

export const isJsonOnly = (baseUrl: string): boolean => jsonOnly.has(baseUrl);
export const markJsonOnly = (baseUrl: string): void => void jsonOnly.add(baseUrl);
export const resetJsonOnlyForTests = (): void => jsonOnly.clear();
