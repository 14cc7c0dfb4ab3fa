// The teaching thread: a chat bound to one machine, opened with what the
// system knows, told of every reading, and reciting back where it is unsure.
export { getOrCreateTeachingThread, teachingGreeting, type TeachingThreadRequest } from "./getOrCreateTeachingThread";
export { postIngestDigest, ingestDigestText, type IngestDigest } from "./postIngestDigest";
export { postReciteBack, reciteBackText, type ReciteBack } from "./postReciteBack";
export { findTeachingThread, postThreadMessage } from "./threadMessages";
export { machinePicture, type MachinePicture } from "./machinePicture";
