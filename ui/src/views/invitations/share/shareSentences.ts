// The share dialog's sentences from a preview: the subject (the machine or its
// family), the lead, what moves, what stays, the computers still on an older
// Zelt, and the result. Singular and plural follow the counts.
import type { SharePreview } from "../../../foundation/native";
import { joinNames } from "../../../invitations";
import { counted } from "../../spaces/spaceTexts";

/** "the {family} family", or "the {family}" when its name already ends with "family". */
export const familyPhrase = (family: string): string => (/family$/i.test(family.trim()) ? `the ${family}` : `the ${family} family`);

/** More than one machine moves: they go as a family. */
export const movesAsFamily = (preview: SharePreview | null): preview is SharePreview & { family: string } =>
  preview !== null && preview.machines.length > 1 && !!preview.family;

/** The machine, or its family when the preview names more than one machine. */
export const shareSubject = (machine: string, preview: SharePreview | null): string =>
  movesAsFamily(preview) ? familyPhrase(preview.family) : machine;

const capitalized = (text: string): string => (text === "" ? text : text[0]!.toUpperCase() + text.slice(1));

/** The preview's machines other than the one shared (its first entry by name, else by name in any case). */
function otherMachines(machine: string, machines: readonly string[]): string[] {
  let at = machines.indexOf(machine);
  if (at < 0) at = machines.findIndex((m) => m.toLowerCase() === machine.toLowerCase());
  return machines.filter((_, i) => i !== at);
}

const BELONG = " They and their cases will belong to the team. You keep full access as a member.";

/** The lead sentence; "" for a single machine that is refused (the refusal says it). */
export function leadSentence(machine: string, preview: SharePreview): string {
  if (movesAsFamily(preview)) {
    const whose = preview.family_itself
      ? `${preview.family} is a family`
      : `${machine} is in ${familyPhrase(preview.family)},`;
    const others = preview.family_itself ? otherMachines(preview.family, preview.machines) : otherMachines(machine, preview.machines);
    const together = `${whose} whose machines share their knowledge, so they move together: ${joinNames(others, "and")}.`;
    return preview.refusal ? together : together + BELONG;
  }
  return preview.refusal ? "" : `${machine} and its cases will belong to the team. You keep full access as a member.`;
}

const documents = (n: number) => counted(n, "document", "documents");
const knowledge = (n: number) => counted(n, "piece of knowledge", "pieces of knowledge");
const cases = (n: number) => counted(n, "case", "cases");

/** What moves and what stays, one sentence each. */
export function countSentences(preview: SharePreview): string[] {
  const them = movesAsFamily(preview) ? "them" : "it";
  const statements = preview.statements > 0 ? ` (${counted(preview.statements, "statement", "statements")})` : "";
  const lines = [`Moves ${documents(preview.documents)}, ${knowledge(preview.nodes)}${statements} and ${cases(preview.cases)}.`];
  if (preview.links_removed > 0)
    lines.push(
      `${counted(preview.links_removed, "link", "links")} to knowledge that stays in Personal ${preview.links_removed === 1 ? "is" : "are"} removed.`,
    );
  if (preview.left_unfiled > 0)
    lines.push(
      `${knowledge(preview.left_unfiled)} filed under ${them} but read from another machine's manual ${preview.left_unfiled === 1 ? "stays" : "stay"} in Personal, unfiled.`,
    );
  lines.push(`Your chats about ${them} stay yours. Workspace files stay in Personal.`);
  return lines;
}

/** The computers of the personal space that keep their own copy until updated; null when there are none. */
export function olderComputersSentence(names: readonly string[], family: boolean): string | null {
  if (names.length === 0) return null;
  const one = names.length === 1;
  const what = family ? "these machines" : "this machine";
  return `${joinNames(names, "and")} ${one ? "runs" : "run"} an older Zelt: until updated, ${one ? "it keeps its" : "they keep their"} own copy of ${what} in Personal.`;
}

/** What the share did, with the counts it moved. */
export const resultText = (subject: string, space: string, moved: SharePreview): string =>
  `${capitalized(subject)} is in ${space} now: ${documents(moved.documents)}, ${knowledge(moved.nodes)} and ${cases(moved.cases)}. The team gets it at the space's next sync.`;
