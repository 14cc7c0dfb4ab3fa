// The fixed sections of the assistant's system prompt, and the protocol lines
// of the case block. The prompt's assembly puts them in place.

export { INVESTIGATION_PROTOCOL_LINES } from "./investigationProtocol";
export { openingInstructions } from "./openingInstructions";
export { reasoningDiscipline } from "./reasoningDiscipline";
export { teachingThreadSection } from "./teachingThread";
export { writeActionToolNames } from "./writeActionTools";
