// What a message hands to a colleague: a machine, a case that is stuck, or a
// case that was solved.
export type HandOverMoment =
  | { kind: "machine"; equipmentKey: string; name: string }
  | { kind: "stuck_case"; caseId: string; title: string; equipmentKey: string | null }
  | { kind: "solved_case"; caseId: string; title: string; equipmentKey: string | null };

export const momentIsCase = (moment: HandOverMoment): boolean => moment.kind !== "machine";
