// The reminder that rides with a governing relation: a question usually
// points at one variable, but the answer may need the relation solved for
// another, so the model is told to go through each.

const GREEK = [
  "alpha", "beta", "gamma", "delta", "epsilon", "varepsilon", "zeta", "eta", "theta", "vartheta", "iota", "kappa",
  "lambda", "mu", "nu", "xi", "omicron", "pi", "varpi", "rho", "varrho", "sigma", "varsigma", "tau", "upsilon", "phi",
  "varphi", "chi", "psi", "omega",
];
const GREEK_NAME = new RegExp(`\\\\(${GREEK.map((g) => `${g}|${g[0].toUpperCase()}${g.slice(1)}`).join("|")})(?![A-Za-z])`, "g");
/** A letter with no letter (nor a backslash) beside it: "P", "k", the "V" of "V_in". */
const LONE_LETTER = /(?<![\p{L}\\])\p{L}(?!\p{L})/gu;

/** The distinct variables of a relation: Greek names written with a backslash and letters standing alone. */
export function relationVariables(relation: string): string[] {
  const names = new Set<string>();
  for (const m of relation.matchAll(GREEK_NAME)) names.add(`\\${m[1]}`);
  for (const m of relation.replace(GREEK_NAME, " ").matchAll(LONE_LETTER)) names.add(m[0]);
  return [...names];
}

export function relationInversionNote(relation: string): string {
  const count = relationVariables(relation).length;
  return count < 2
    ? "Enumerate solving this relation for EACH of its variables before committing to one."
    : `This relation has at least ${count} variables; enumerate solving it for EACH before committing to one.`;
}
