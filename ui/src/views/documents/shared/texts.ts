// The words of the document and machine views, as the user reads them. A
// text with values is a function of them; everything else is literal.
import { counted } from "../../../foundation/data";

/** The upload tab's accepted extensions, in the order the drop tile lists them. */
export const ACCEPTED_EXTENSIONS = [
  ".pdf", ".docx", ".pptx", ".csv", ".txt", ".xlsx", ".xls", ".xlsm", ".md", ".log", ".json", ".png", ".jpg", ".jpeg", ".webp",
] as const;

export const UPLOAD_TEXTS = {
  tabTitle: "Upload document",
  hintTitle: "Start with the highest-level document: the tool handbook or operations manual.",
  hintBody: "It teaches Zelt the whole machine. Error-code lists and screenshots only teach parts.",
  dropTitle: "Drop a document here",
  dropBody: "One file at a time. This tab becomes the document and you can watch Zelt read it.",
  dropExtensions: ACCEPTED_EXTENSIONS.join("  "),
  oneAtATime: "One document at a time; drop the next one after this starts reading.",
  unsupported: `Unsupported file type. Accepted: ${ACCEPTED_EXTENSIONS.join(" ")}`,
  saving: "Saving the file...",
  known: (name: string) => `Already in your knowledge base as "${name}".`,
  elsewhere: (machine: string | null, name: string) => `Already extracted on ${machine || "another machine"} as "${name}"`,
  elsewhereHint: "Pull to bring that knowledge here instead of reading the file again.",
  pullNow: "Pull now",
  saveFailed: (message: string) => `Could not save the file: ${message}`,
  photoTitle: "Combine photos into one document",
  photoBody: "Photographed a manual page by page? Up to 100 photos become one readable document.",
  photoExtensions: ".heic  .jpg  .png  .webp",
  gaps: (machine: string) => `Biggest gaps for ${machine}`,
  gapLine: (domain: string, suggestion: string) => `${domain}: ${suggestion}`,
};

export const PHOTO_TEXTS = {
  back: "Back to file upload",
  heading: "Combine photos into one document",
  intro:
    "For manuals that cannot leave the site: photograph the pages, add them all here, and Zelt reads them as one document. " +
    "Up to 100 photos. iPhone photos (HEIC) work as they are. Pages are ordered by the time each photo was taken; " +
    "when any photo has no time stamp, they follow file name order instead. Drag to fix anything.",
  add: "Add photos",
  addMore: "Add more photos",
  filterName: "Photos",
  full: "Up to 100 photos per document. Split the rest into a second document.",
  partial: (room: number, rest: number) =>
    `Up to 100 photos per document: taking the first ${room} of that selection. Put the remaining ${rest} in a second document.`,
  preparing: (done: number, total: number) => `Preparing photo ${done} of ${total}...`,
  failed: (n: number, first: string) => `${n} ${n === 1 ? "photo" : "photos"} could not be read. ${first}`,
  failure: (file: string, message: string) => `${file}: ${message}`,
  rotate: "Rotate this page",
  remove: "Remove this page",
  pages: (n: number) => counted(n, "page"),
  nameTitle: "Name this document",
  nameHint: "The name it will carry in your library, like the title on the manual’s cover.",
  defaultName: (n: number) => `Photographed document (${counted(n, "page")})`,
  create: (n: number) => `Create document (${counted(n, "page")})`,
  creating: "Creating the document...",
  createFailed: (message: string) => `Could not create the document: ${message}`,
  next: "Next, you will tell Zelt what this document is and which machine it belongs to; reading starts after that.",
  empty: "No photos yet. Add the pages in any order; they sort themselves by when they were taken.",
};

/** A document's stored status as a person reads it. */
export function documentStatusWords(status: string): string {
  switch (status) {
    case "uploaded":
      return "Not read yet";
    case "processing":
    case "extracting":
      return "Being read";
    case "extracted":
    case "active":
      return "Read";
    case "review_pending":
      return "Read, waiting for review";
    case "approved":
      return "Read and approved";
    case "failed":
      return "Reading failed";
    default:
      return status.replace(/_/g, " ");
  }
}

const MEDIA_KINDS: Record<string, string> = {
  "application/pdf": "PDF",
  "text/markdown": "Note",
  "text/plain": "Text",
  "text/csv": "Table (CSV)",
  "application/json": "JSON",
  "application/msword": "Word document",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document": "Word document",
  "application/vnd.ms-powerpoint": "Slide deck",
  "application/vnd.openxmlformats-officedocument.presentationml.presentation": "Slide deck",
  "application/vnd.ms-excel": "Spreadsheet",
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet": "Spreadsheet",
};

/** A document's type as a person names it: its kind as read, else the file's kind by its media type. */
function kindWords(kind: string): string {
  if (MEDIA_KINDS[kind]) return MEDIA_KINDS[kind]!;
  if (kind.startsWith("image/")) return "Picture";
  if (kind === "application/octet-stream") return "";
  return kind.replace(/_/g, " ");
}

export const DOCUMENT_TEXTS = {
  fallbackTitle: "Document",
  notFound: "Document not found.",
  otherSpace: "This document is in another space. Switch to that space to open it.",
  subtitle: (status: string, kind: string) => [documentStatusWords(status), kindWords(kind)].filter(Boolean).join(" · "),
  size: (bytes: number) => `Size: ${(bytes / 1024).toFixed(1)} KB`,
  confidence: (c: number) => `AI Confidence: ${Math.round(c * 100)}%`,
  preview: "Preview Document",
  hidePreview: "Hide Preview",
  viewNote: "View Note",
  hideNote: "Hide Note",
  noteHeading: "Note",
  noteSize: (chars: number) => `(${(chars / 1000).toFixed(1)}K chars)`,
  openNative: "Open in System App",
  delete: "Delete Document",
  deleteQuestion: (name: string) => `Delete "${name}" and all its extracted data?`,
  deleteFailed: (message: string) => `Could not delete the document: ${message}`,
  viewing: (section: string) => `Viewing source for: ${section}`,
  page: (n: number) => `Page ${n}`,
  knowledge: (n: number) => `Knowledge from this document (${n})`,
  nodePlace: (section: string | null, page: number | null) => [section, page !== null ? `p.${page}` : null].filter(Boolean).join(" · "),
  verified: "verified",
  showAll: (n: number) => `Show all ${n}`,
  showFewer: "Show fewer",
  pageLoading: (n: number) => `Page ${n}…`,
  pageFailed: (n: number, message: string) => `Page ${n} could not be drawn: ${message}`,
  noPages: "This PDF has no pages to show yet. They appear once Zelt has counted them.",
};

/** How much of a document was read in depth, with nothing left unsaid: all of it, or what stays for later. */
function pagesInDepth(read: number, pages: number): string {
  if (read >= pages) return pages === 1 ? "Read its one page in depth." : `Read all ${pages} pages in depth.`;
  return `Read ${read} of ${counted(pages, "page")} in depth; the rest stays readable on demand.`;
}

export const READING_TEXTS = {
  reading: (p: number) => `Reading ${p}%`,
  dontClose: "Do not close the tab or the app while Zelt is reading.",
  failed: "Reading failed",
  interrupted: "Reading interrupted",
  waiting: "Waiting for you: answer the machine question below to continue",
  skimmed: "Skimmed only",
  readOf: (read: number, pages: number) => `Read ${read} of ${counted(pages, "page")}`,
  read: "Read",
  partial: "Partially read",
  readRemaining: (n: number) => (n === 1 ? "Read the remaining page" : `Read the remaining ${n} pages`),
  readRemainingTip: "Reads only the missing pages; finished sections are never re-read",
  resume: "Resume reading",
  resumeTip: "Re-reads only what is missing; the skim and finished sections are never re-read",
  skip: "Skip and continue",
  skipTip: "Continue without answering; Zelt uses its best guess for the machine",
  resumeFailed: (message: string) => `Could not resume: ${message}`,
  log: (n: number) => `Reading log (${counted(n, "step")})`,
  learned: (name: string) => `What I learned from ${name}`,
  readInDepth: "Read in depth:",
  teach: "Teach Zelt about this machine",
  opening: "Opening...",
  open: (n: number) => `${n} open`,
  teachFailed: (message: string) => `Could not open the teaching thread: ${message}`,
  duplicate: (name: string) => `Is this the same machine as ${name}? The document identifies itself slightly differently.`,
  sameMachine: "Yes, same machine",
  linked: (name: string) => `Linked to ${name}`,
  different: "No, different",
  registryFailed: (message: string) => `Could not update the machine registry: ${message}`,
  extracted: (nodes: number, links: number, read: number, pages: number) =>
    `${counted(nodes, "knowledge node")} extracted${links > 0 ? `, ${counted(links, "link")} connected` : ""}.` +
    (read > 0 && pages > 0 ? ` ${pagesInDepth(read, pages)}` : ""),
};

export const SETUP_TEXTS = {
  title: "Before Zelt reads this",
  body: "Tell Zelt what this document is and which machine it covers. A sentence is plenty, and both are optional; it just reads better with a head start.",
  letZelt: "Machine: let Zelt work it out",
  newMachine: "New machine...",
  machineLabel: "Machine",
  namePlaceholder: 'Machine name, e.g. "Acme BW-300" or "Cryostat 2"',
  nameHint: "This document and everything Zelt learns from it will file under this machine. Use the name your team uses for it.",
  descriptionLabel: "What this document is",
  descriptionPlaceholder: 'e.g. "Operations manual for our BW-300, mostly the vacuum and stage chapters"',
  start: "Start reading",
  starting: "Starting…",
  privacy: "Reading sends pages to the model; your file stays on this computer.",
  unnamed: "Give the new machine a name, or switch back to letting Zelt work it out.",
  registerFailed: (message: string) => `Could not register the machine: ${message}`,
  startFailed: (message: string) => `Could not start reading: ${message}`,
};

export const CLARIFY_TEXTS = {
  header: (open: number) => `Help me get this right (${open})`,
  skip: "Skip this question",
  typeShort: "Type a short answer",
  addDetail: "Add detail or type your own answer",
  whatIsTrue: "What is actually true?",
  save: "Save",
  questionOff: "Question is off? Tell Zelt what is true",
  back: "Back to the question",
  machineSet: "Machine set; resuming the reading",
  applied: "Applied: ",
  savedVerified: "Saved as verified knowledge",
  refiled: (n: number) => `refiled ${counted(n, "node")}`,
  indexUpdated: "updated the System Index",
  reRead: (a: number, b: number) => `re-read pages ${a}-${b}`,
  answerFailed: (message: string) => `Could not save the answer: ${message}`,
  correctionFailed: (message: string) => `Could not save the correction: ${message}`,
  corrected: "Corrected: ",
  documentAnswered: "The document answered: ",
};

export const DETAILS_TEXTS = {
  none: "No selection",
  file: "File",
  kb: (bytes: number) => `${Math.round(bytes / 1024)} KB`,
  pages: (n: number) => `, ${counted(n, "page")}`,
  uploadedBy: (who: string, when: string) => `Uploaded by ${who} on ${when}`,
  uploaded: (when: string) => `Uploaded ${when}`,
  machine: "Machine",
  machineTip: (name: string) => `Show ${name} in the Knowledge section`,
  about: (subject: string) => `This document is about: ${subject}`,
  notAssigned: "Not assigned yet",
  reading: "Reading",
  notRead: "Not read yet",
  nodes: (n: number) => counted(n, "node"),
  links: (m: number) => `, ${counted(m, "link")}`,
  deepPages: (read: number, pages: number) => `${read} of ${counted(pages, "page")} read in depth`,
  questions: "Questions",
  questionCounts: (open: number, answered: number) => `${open} open, ${answered} answered`,
  selfAnswered: (k: number) => `, ${k} answered by the document`,
  structure: "Structure",
  sections: (n: number) => `${counted(n, "section")} mapped`,
  states: { none: "Not read yet", skimmed: "Skimmed", partial: "Partly read in depth", deep: "Read in depth" } as Record<string, string>,
};

export const DOCUMENTS_TEXTS = {
  upload: "Upload a document",
  filter: "Filter documents...",
  readingNow: "Reading now",
  readingFailed: "Reading failed; open to retry",
  readingPaused: "Reading paused; open the document to continue",
  open: (n: number) => `${n} open`,
  openTip: "Zelt has unanswered questions about this document; open it to answer",
  delete: "Delete",
  noMatch: (filter: string) => `No documents match "${filter}"`,
  none: "No documents found",
  noneHint: "Upload one with the upload button above",
  unassigned: "Unassigned",
  failed: (message: string) => `Could not read the documents: ${message}`,
};

export const SEARCH_TEXTS = {
  knowledgeField: "Search knowledge...",
  results: (n: number) => `Results (${n})`,
  top15: (n: string) => `Top 15 of ${n} matches`,
  limitShown: "100+",
  match: (score: number) => `${Math.round(score * 100)}% match`,
  matchTip: "Search relevance (not node confidence)",
  /** Where a hit was read, for hits whose titles are the same: "Pump manual.pdf · p.12". */
  place: (document: string | null, page: number | null) => [document, page !== null ? `p.${page}` : null].filter(Boolean).join(" · "),
  noResults: (query: string) => `No results for "${query}"`,
  everythingField: "Search everything...",
  hint: "Search results will appear here",
  none: "No results",
  top100: "Top 100 matches",
  count: (n: number) => counted(n, "result"),
  failed: (message: string) => `The search failed: ${message}`,
};

export const INDEX_TEXTS = {
  heading: "System Index",
  empty: "Builds automatically when you upload your first document.",
  tabTitle: "System Index",
  failed: (message: string) => `Could not read the System Index: ${message}`,
};

export const TREE_TEXTS = {
  nothing: "Nothing extracted yet. Upload a document to build the machine model.",
  noSlots: "No machine model yet. Zelt builds it the next time it reads a document for this machine.",
  priorTip: "Expected for this machine class, not confirmed in your docs",
  verifiedTip: "Verified by you; click to revert to documented",
  verifyTip: "I have checked this area: mark verified",
  markedVerified: (title: string) => `${title} marked verified`,
  backToDocumented: (title: string) => `${title} back to documented`,
  verified: "verified",
  noDocs: "0 docs",
  edit: "Edit this part of the model",
  emptySlot: "nothing documented here yet",
  rename: "Rename",
  addSubsystem: "Add subsystem",
  addComponent: "Add component",
  moveTo: "Move to...",
  mergeInto: "Merge into...",
  delete: "Delete",
  deleteQuestion: (title: string) => `Delete "${title}"? Its nodes return to Unfiled and its children move up one level.`,
  cancel: "Cancel",
  save: "Save",
  renamed: (title: string) => `Renamed to ${title}`,
  subsystemName: "Subsystem name",
  componentName: "Component name",
  add: "Add",
  added: (title: string) => `Added ${title}`,
  moveUnder: "Move under...",
  moved: "Moved",
  mergeHeading: "Merge into... (its nodes move there)",
  merged: "Merged",
  deleted: (title: string) => `Deleted ${title}`,
  rejected: "Change rejected",
  updateFailed: (message: string) => `Could not update: ${message}`,
  stub: "stub",
  moveNode: "Move this node elsewhere in the model",
  unfiled: "Unfiled",
  nodeMoved: "Node moved",
  nodeUnfiled: "Node moved to Unfiled",
  moveFailed: (message: string) => `Could not move: ${message}`,
  gap: (domain: string, suggestion: string) => `Biggest gap: ${domain}. Upload ${suggestion}.`,
  showAll: (n: number) => `Show all ${n}`,
  showFewer: "Show fewer",
  failed: (message: string) => `Could not read the machine model: ${message}`,
};

export const START_TEXTS = {
  lead: "Zelt learns your machine from its documents, then works on it with you.",
  body: "Start with the manuals for one tool. Zelt reads them, builds a model of that machine, and helps you find root causes with every number cited to a page.",
  addFirst: "Add your first document",
  privacy:
    "Your documents stay on this computer. When Zelt reasons, the pages being read pass through our proxy to the model provider and come straight back. Nothing is stored on our servers.",
  /** The privacy note of a build without the hosted models, where the user's own model is the only one. */
  privacyOwnModel:
    "Your documents stay on this computer. When Zelt reasons, the pages being read go to the model server you connect in Settings, under AI, and to no one else.",
  counts: (documents: number, questions: number) => `${counted(documents, "document")} · ${counted(questions, "open question")}`,
  answerTitle: (q: number) => `Answer ${counted(q, "open question")}`,
  answerHint: "Each answer teaches Zelt something the manual does not say.",
  nextTitle: "Add the next document",
  problemTitle: "Bring Zelt a problem",
  problemHint: "Describe a symptom, even one you already solved, and watch it work.",
  addAnother: "Add another document",
  quickAsk: "Quick ask",
  chat: "Chat",
  sidebar: "Sidebar",
};
