// What the AI page says of meaning search.

export const TITLE = "Meaning search";
export const HINT = "Finds knowledge by what it means as well as by its words, on this computer, with a model folder of its own.";
export const CHECKING = "Checking…";
export const ON = "On";
export const OFF_NO_FOLDER = "Off: no model folder found";
export const offBecause = (reason: string) => `Off: ${reason}`;
export const folderText = (folder: string) => `Model folder: ${folder}`;
export const userFolderText = (folder: string) =>
  `Put the model folder's files in ${folder}. Updates never touch that folder, so the model stays with every new version.`;
export const OPEN_USER_FOLDER = "Open the folder";
export const openFailed = (message: string) => `The folder could not be opened: ${message}`;
export const lookedInText = (variable: string) =>
  `Zelt looks first in the folder that the environment variable ${variable} names, then in these folders, in this order:`;
export const FOLDER_MUST_HOLD =
  "The folder must hold model.onnx, a sentence-embedding model of the BERT family in ONNX format with 384 dimensions (all-MiniLM-L6-v2 is one), and its tokenizer.json. Zelt picks it up without a restart. Until then, search matches words only and identical knowledge is not merged by meaning.";
