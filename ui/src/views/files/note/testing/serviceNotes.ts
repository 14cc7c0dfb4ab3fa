// Service notes as engineers write them, for the loss check's tests and its
// benchmark: one section per chamber with a heading, links, formulas, a
// table, task items and code, repeated up to a given length.
export const serviceSection = (i: number): string =>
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

/** A note of whole lines, just under `length` characters. */
export function serviceNote(variant: number, length: number): string {
  let text = `# Service notes, edition ${variant}\n\n`;
  for (let i = 0; text.length < length; i++) text += serviceSection(i);
  return text.slice(0, length - 1).replace(/[^\n]*$/, "") + "\n";
}
