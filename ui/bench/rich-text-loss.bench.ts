// The loss check a note goes through when it opens, on a note of 120,000
// characters (the largest that still opens rich) with headings, tables,
// formulas, links, task items and code. The baseline is the least the same
// comparison must do: reading and rendering the note twice with the shared
// parser, without the round trip through the rich editor. Beside them, the
// round trip that every note went through before.
import { bench, describe } from "vitest";

import { createMarkdown } from "../src/markdown";
import { RICH_EDITOR_MAX_CHARS } from "../src/views/files/note/noteOpening";
import { lossByRoundTrip, richTextLoss } from "../src/views/files/note/loss/richTextLoss";
import { serviceNote } from "../src/views/files/note/testing/serviceNotes";

// More variants than the check remembers, so that every run checks afresh.
const notes = Array.from({ length: 10 }, (_, i) => serviceNote(i, RICH_EDITOR_MAX_CHARS));
const md = createMarkdown({ html: true, linkify: false, maths: true, citations: false, indexLinks: false });
let next = 0;

describe(`the loss check of a ${notes[0].length.toLocaleString("en")}-character note`, () => {
  const runs = { iterations: 10, time: 0, warmupIterations: 1, warmupTime: 0 };
  bench("richTextLoss", () => void richTextLoss(notes[next++ % notes.length]), runs);
  bench("before: the round trip through the headless editor", () => void lossByRoundTrip(notes[next++ % notes.length]), { ...runs, iterations: 3 });
  bench("baseline: the note read and rendered twice", () => {
    const text = notes[next++ % notes.length];
    void md.render(text);
    void md.render(text);
  }, runs);
});
