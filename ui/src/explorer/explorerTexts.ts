// The workspace explorer's messages; ‹ and › of the texts are straight double quotes here.

export const EXPLORER_TEXTS = {
  fileExists: (name: string) => `A file named ${name} already exists here. Pick another name.`,
  uploadFailed: (name: string, message: string) => `Could not upload "${name}": ${message}`,
  alreadyKnown: (name: string) => `Already in your knowledge base as "${name}".`,
  open: "Open",
  readElsewhere: (machine: string | null, name: string) =>
    `Already read on ${machine || "another machine"} as "${name}". Pull to bring that knowledge here.`,
  addFailed: (name: string, message: string) => `Could not add "${name}": ${message}`,
  changedSinceCheck: (path: string) => `${path} changed since the check. Run the check again.`,
  repaired: (path: string) => `Repaired ${path}`,
  repairFailed: (path: string, message: string) => `Could not repair ${path}: ${message}`,
};
