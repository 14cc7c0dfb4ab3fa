// The contract as the deep read is told it: one line per type and its field
// keys ("[]" a list, "*" required), made from the table so the two never differ.
import { INFORMATION_CONTRACT } from "./informationContract";

const APPLICABILITY_LINE =
  "Any node type may also carry valid_for {generations[], software_from, software_to, options[]}, only when the pages restrict the statement to some generations, software versions or options (for example: generation B only; from software 4.2; with the cooling option). Omit valid_for when the pages state no restriction.";

export function contractGuide(): string {
  const lines = Object.entries(INFORMATION_CONTRACT)
    .filter(([type, c]) => type !== "figure" && c.fields.length > 0)
    .map(([type, c]) => `${type}: ${c.fields.map((f) => `${f.key}${f.list ? "[]" : ""}${f.required ? "*" : ""}`).join(", ")}`);
  return [...lines, APPLICABILITY_LINE].join("\n");
}
