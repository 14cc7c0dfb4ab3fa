// How the loss check names what a round trip would lose, with its count.
import type { CountedPart } from "./lossCounts";

const PHRASES: ReadonlyArray<readonly [CountedPart, string, string]> = [
  ["tables", "a table", "tables"],
  ["tableRows", "a table row", "table rows"],
  ["links", "a link", "links"],
  ["images", "an image", "images"],
  ["taskItems", "a task item", "task items"],
  ["codeBlocks", "a code block", "code blocks"],
  ["alignedCells", "column alignment", "column alignments"],
  ["headings", "a heading", "headings"],
  ["quotes", "a quote", "quotes"],
  ["htmlParts", "some HTML", "HTML parts"],
  ["lineBreaks", "a line break", "line breaks"],
  ["formulas", "a formula", "formulas"],
];

export const COUNTED_PARTS = PHRASES.map(([part]) => part);

export function partPhrase(part: CountedPart, lost: number): string {
  const [, one, many] = PHRASES.find(([p]) => p === part)!;
  return lost === 1 ? one : `${lost} ${many}`;
}

const counted = (n: number, one: string, many: string) => (n === 1 ? one : `${n} ${many}`);

export const formulasAsWrittenPhrase = (n: number) => counted(n, "a formula as written", "formulas as written");
export const INLINE_CODE_PHRASE = "spacing inside inline code";
export const linkAddressPhrase = (n: number) => counted(n, "a link address", "link addresses");
export const SOME_FORMATTING = "some formatting";
