// Names in a sentence: "A", "A and B", "A, B and C" (or with "or").
export function joinNames(names: readonly string[], last: "and" | "or"): string {
  if (names.length <= 1) return names[0] ?? "";
  return `${names.slice(0, -1).join(", ")} ${last} ${names[names.length - 1]}`;
}
