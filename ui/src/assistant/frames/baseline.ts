// Whether an option of a design frame is the do-nothing baseline: marked so,
// or named as keeping things as they are.

const BASELINE_NAME =
  /do nothing|doing nothing|status quo|no change|keep as is|keep (?:it|things|everything) as (?:it is|is|they are)|leave (?:it|things|everything) as/i;

export function isBaselineOption(name: string, marked: unknown): boolean {
  return marked === true || BASELINE_NAME.test(name);
}
