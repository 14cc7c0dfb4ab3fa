// The Workspace section's texts; ‹ and › of the texts are straight double quotes here.

import { counted } from "../../foundation/data";

export const SECTION_TEXTS = {
  heading: "Workspace",
  newFile: { title: "New file", label: "New File", hint: "name (.md unless you add an extension)" },
  newFolder: { title: "New folder", label: "New Folder", hint: "folder name" },
  upload: { title: "Upload files from your computer", label: "Upload Files" },
  check: { title: "Check markdown files for lost tables and links", label: "Check markdown files" },
  search: { placeholder: "Search files...", label: "Search workspace files", clear: "Clear the search" },
  noResults: (query: string) => `No results for "${query}"`,
  results: (n: number) => (n === 1 ? "1 result" : `${n} results`),
  searchFailed: (message: string) => `The search failed: ${message}`,
  noFiles: "No files yet",
  noFilesHint: "Create a file or folder to get started",
  listFailed: (message: string) => `The workspace could not be listed: ${message}`,
  folderFailed: (message: string) => `Could not list this folder: ${message}`,
  retry: "Try again",
  loading: "Loading",
  empty: "(empty)",
};

export const ENTRY_TEXTS = {
  newFileInFolder: "New file in folder",
  newFolderInFolder: "New folder in folder",
  fileHint: "filename.md",
  folderHint: "folder name",
  addToKnowledge: "Add to knowledge: read it into the knowledge base",
  addToKnowledgeShort: "Add to knowledge",
  menuLabel: (name: string) => `Actions for ${name}`,
  addLabel: (name: string) => `Add ${name} to knowledge`,
  rename: "Rename",
  renameLabel: (name: string) => `Rename ${name}`,
  delete: "Delete",
  deleteLabel: (name: string) => `Delete ${name}`,
  deleteFile: (name: string) => `Delete "${name}"?`,
  deleteFolder: (name: string) => `Delete "${name}" and all its contents?`,
  published: "KB",
  publishedTitle: "Added to the knowledge base",
  nameLabel: "Name",
};

export const STRIP_TEXTS = {
  toggle: (n: number) => (n === 1 ? "1 document here is not in the knowledge base" : `${n} documents here are not in the knowledge base`),
  readOn: (machine: string | null) => ` (read on ${machine || "another machine"})`,
  pull: "Pull",
  pullLabel: (name: string) => `Pull the knowledge read from ${name}`,
  pulling: "Pulling",
  add: "Add",
  addLabel: (name: string) => `Add ${name} to knowledge`,
  adding: "Adding",
  more: (n: number) => `and ${n} more`,
};

export const REPAIR_TEXTS = {
  title: "Check markdown files",
  intro:
    "Finds files an earlier version of Zelt damaged when it saved them: a table run together into one line, links without their addresses, escaped task boxes or wiki links. A repair fixes only those spots and keeps everything else, including your edits since. The text before a repair stays in Versions.",
  looking: "Looking for markdown files",
  checked: (done: number, total: number) => `Checked ${done} of ${counted(total, "file")}`,
  none: "No damaged markdown files found.",
  fixes: (phrases: string, when: string | null) => `Fixes ${phrases}${when ? `, from the version of ${when}` : ""}.`,
  showChanges: "Show changes",
  hideChanges: "Hide changes",
  showLabel: (path: string) => `Show the changes to ${path}`,
  hideLabel: (path: string) => `Hide the changes to ${path}`,
  repair: "Repair",
  repairing: "Repairing",
  repaired: "Repaired",
  repairLabel: (path: string) => `Repair ${path}`,
  repairedLabel: (path: string) => `${path} repaired`,
  close: "Close",
  failed: (message: string) => `The check failed: ${message}`,
};
