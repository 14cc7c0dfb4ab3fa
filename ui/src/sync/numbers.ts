// Counts as the sync views write them: with thousands separators, and a noun
// in the singular for one and the plural otherwise.
const GROUPED = new Intl.NumberFormat("en-US");

export const formatCount = (n: number): string => GROUPED.format(n);

export const countOf = (n: number, one: string, many: string): string => `${formatCount(n)} ${n === 1 ? one : many}`;
