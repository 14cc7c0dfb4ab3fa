// The fixed sections of the assistant's system prompt, and the protocol lines
// of the case block. The prompt's assembly puts them in place.

export { INVESTIGATION_PROTOCOL_LINES } from "./investigationProtocol";
export { reasoningDiscipline } from "./reasoningDiscipline";
export { teachingThreadSection } from "./teachingThread";
