// A count with its noun, as every view and the assistant's texts write it:
// "1 section", "17 sections", "1,204 records"; the plural is the noun with
// "s" unless given.
const GROUPED = new Intl.NumberFormat("en-US");

/** A number with thousands separators, as the counts beside it. */
export const formatCount = (n: number): string => GROUPED.format(n);

export const counted = (n: number, one: string, many = `${one}s`): string => `${formatCount(n)} ${n === 1 ? one : many}`;

/** The noun alone, for a count written elsewhere in the sentence. */
export const nounFor = (n: number, one: string, many = `${one}s`): string => (n === 1 ? one : many);
