// Expert statements and the verdicts documents and the user give them.
export * from "./statement";
export { recordVerdict, resolveStatement, statementsInConflict, type VerdictInput, type ConflictingStatement } from "./verdicts";
