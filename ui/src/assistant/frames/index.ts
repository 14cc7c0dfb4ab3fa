// A conversation's frame: how it framed a design decision or an explanation,
// stored with the session, carried in the prompt and shown in the chat.
export * from "./frameTypes";
export { parseFrame, readFrame, saveFrame, clearFrameSince } from "./frameStore";
export { frameBlock, frameMarkdown, frameText, criterionShares } from "./frameText";
export { clearFrameForTroubleshooting } from "./clearFrameForTroubleshooting";
export { frameDesign, frameExplain } from "./frameTools";
