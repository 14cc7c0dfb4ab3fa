// The intake: files taken into the knowledge base as stored documents, with
// content already known here or elsewhere in the space never stored twice.
export { intakeDocument, type IntakeOutcome, type IntakeRequest } from "./intakeDocument";
export { intakeWorkspaceFile, type WorkspaceIntake } from "./intakeWorkspaceFile";
export { safeDocumentName, DOCUMENT_FILE, mimeOf, fileNameOf } from "./names";
export { sha256Hex } from "./sha256Hex";
export { documentsPath, orRemoveCopy, removeCopy } from "./storedCopy";
export { insertDocumentRow, type StoredDocument } from "./documentRow";
export { intakeNote, noteFileName, type NoteIntake, type StoredNote } from "./intakeNote";
