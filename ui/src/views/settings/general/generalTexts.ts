// The General page's words.

import { counted } from "../../../foundation/data";

export const GENERAL_TITLE = "General";
export const GENERAL_HINT = "Your account, how Zelt looks, and how it stays current.";

export const APPEARANCE_HINT = "System follows your operating system's light or dark setting.";
export const AUTO_UPDATE_LABEL = "Install updates automatically";
export const AUTO_UPDATE_TEXT =
  "Downloads in the background and takes effect the next time Zelt starts. When off, Zelt asks before downloading.";

export const DIAGNOSTICS_HINT =
  "When something breaks: one file for whoever supports you. Logs, versions and settings; none of your documents, notes or chats.";
export const writtenText = (path: string, files: number) => `Written: ${path} (${counted(files, "file")}).`;
export const notWrittenText = (message: string) => `Could not write the bundle: ${message}`;

export const DATA_HINT = "Your database, workspace files and extracted figures live in this folder.";
export const COPIED_MS = 1500;

export const COMMANDS_HINT =
  "Zelt can run scripts and commands in your workspace folder, for example a Python script it wrote to analyse a log.";
export const COMMANDS_LABEL = "Let Zelt run commands on this computer";
export const COMMANDS_TEXT =
  "Each command waits for your approval and shows exactly what will run. Turn this off if your site's IT policy forbids it; Zelt then does not offer it at all.";

export const CALCULATIONS_HINT =
  "Zelt runs Python (numpy, scipy, pandas, sympy, matplotlib) inside the app for calculations and plots, without asking each time: the code cannot reach the network or your files.";

/** The command key and Shift as this platform writes them (Linux). The tab keys take both, as the frame's keyboard asks. */
const CMD = "Ctrl";
const SHIFT = "Shift";
export const SHORTCUTS: readonly (readonly [string, string])[] = [
  ["Quick ask", `${CMD} K`],
  ["Toggle chat panel", `${CMD} L`],
  ["Toggle sidebar", `${CMD} B`],
  ["Toggle properties panel", `${CMD} I`],
  ["Close active tab", `${CMD} W`],
  ["Next tab", `${CMD} ${SHIFT} ]`],
  ["Previous tab", `${CMD} ${SHIFT} [`],
];
