// The assistant's tool registry: the declarations, the five tables the tool
// families fill, the checked run of a call, the model's tool list, the shared
// answer shapes, the digests, the node-name resolver and the chat's tool card.
export * from "./types";
export { toolSuccess, toolFailure } from "./results";
export {
  autoApprovals,
  clearToolRegistry,
  confirmationChecks,
  confirmationPreviews,
  forcedConfirmations,
  registerAutoApproval,
  registerConfirmationCheck,
  registerConfirmationPreview,
  registerForcedConfirmation,
  registerToolHandler,
  toolHandlers,
} from "./registry";
export { TOOL_DEFINITIONS, findToolDefinition, toolRequiresConfirmation } from "./declarations/toolDefinitions";
export { TOOL_VERBS, DEFAULT_TOOL_VERB, toolVerb, toolDoneVerb, type ToolVerb } from "./declarations/toolVerbs";
export { validateToolCall, type ToolCallValidation } from "./calls/validateToolCall";
export { executeToolCall, executeConfirmedToolCall, SIGN_IN_FIRST } from "./calls/executeToolCall";
export { toolSchemasForModel, toolSchema, type ModelToolSchema, type ToolCacheMark } from "./calls/toolSchemas";
export {
  DEFERRED_WRITE_TEXT,
  toolFinishedLine,
  toolOutcomeSuffix,
  toolRunningLine,
  toolStatusLine,
} from "./calls/statusLine";
export { digestToolResult } from "./digests/digestToolResult";
export { compactToolResult } from "./digests/compactToolResult";
export { DIGEST_LIMIT } from "./digests/digestText";
export * from "./nodeNames";
export { ToolCard, type ToolCardMessage, type ToolCardProps } from "./card/ToolCard";
export { ApprovalCard, approvalTitle, argumentLines, APPROVAL_TITLES, type ApprovalCardProps } from "./card/ApprovalCard";
export {
  notifyIngestSettled,
  setIngestSettledReceiver,
  type IngestSettled,
  type IngestSettledReceiver,
} from "./card/ingestSettled";
export { openArtifact } from "./card/openArtifact";
