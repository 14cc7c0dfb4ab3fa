// The loss check a note goes through when it opens, on a note of 120,000
// characters (the largest that still opens rich) with headings, tables,
// formulas, links, task items and code. The baseline is the least the same
// comparison must do: reading and rendering the note twice with the shared
// parser, without the round trip through the rich editor.
import { bench, describe } from "vitest";

import { createMarkdown } from "../src/markdown";
import { RICH_EDITOR_MAX_CHARS } from "../src/views/files/note/noteOpening";
import { richTextLoss } from "../src/views/files/note/loss/richTextLoss";

const section = (i: number) =>
  [
    `## Chamber ${i}: pump-down and seals`,
    "",
    `The turbo pump reaches base pressure in 14 min; see [the manual](../manuals/pump-${i}.pdf) and [[Gate valve ${i}]].`,
    `The leak rate follows $Q = V \\frac{\\Delta p}{\\Delta t}$ and stays below $$1 \\times 10^{-9}$$ mbar·l/s.`,
    "",
    "| Part | Torque | Interval |",
    "| --- | --- | --- |",
    `| Flange bolt M${i % 12} | 12 Nm | 2,000 cycles |`,
    "| Bonnet seal | hand tight | 6 months |",
    "",
    "- [ ] check the O-ring",
    "- [x] log the base pressure",
    "",
    "$$",
    "p(t) = p_0 e^{-t/\\tau}",
    "$$",
    "",
    "```",
    `pumpdown --chamber ${i} --target 5e-7`,
    "```",
    "",
  ].join("\n");

function note(variant: number): string {
  let text = `# Service notes, edition ${variant}\n\n`;
  for (let i = 0; text.length < RICH_EDITOR_MAX_CHARS; i++) text += section(i);
  return text.slice(0, RICH_EDITOR_MAX_CHARS - 1).replace(/[^\n]*$/, "") + "\n";
}

// More variants than the check remembers, so that every run checks afresh.
const notes = Array.from({ length: 10 }, (_, i) => note(i));
const md = createMarkdown({ html: true, linkify: false, maths: true, citations: false, indexLinks: false });
let next = 0;

describe(`the loss check of a ${notes[0].length.toLocaleString("en")}-character note`, () => {
  const runs = { iterations: 10, time: 0, warmupIterations: 1, warmupTime: 0 };
  bench("richTextLoss", () => void richTextLoss(notes[next++ % notes.length]), runs);
  bench("baseline: the note read and rendered twice", () => {
    const text = notes[next++ % notes.length];
    void md.render(text);
    void md.render(text);
  }, runs);
});
