// The pictures a note shows, kept as copies of their own: made when the note
// is taken in, and shown from this computer's figures folder.
export { snapshotNoteImages, referencedPath, imageExtension, MAX_NOTE_IMAGES, MAX_NOTE_IMAGE_BYTES } from "./snapshotNoteImages";
export { resolveNoteImageRefs, resolveNoteImageRefsIn } from "./resolveNoteImageRefs";
export { localFigurePath, figuresRoot, NOTE_IMAGE_SCHEME, FIGURES_FOLDER } from "./figuresFolder";
export { imageRefs, replaceImageTargets, type ImageRef } from "./imageRefs";
