// A count with its noun, as every view and the assistant's texts write it:
// "1 section", "17 sections"; the plural is the noun with "s" unless given.

export const counted = (n: number, one: string, many = `${one}s`): string => `${n} ${n === 1 ? one : many}`;

/** The noun alone, for a count written elsewhere in the sentence. */
export const nounFor = (n: number, one: string, many = `${one}s`): string => (n === 1 ? one : many);
