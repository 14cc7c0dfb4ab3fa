// What the model is told about each tool: its description and the text of each
// parameter (with allowed values and the item fields of object lists). The
// registry joins these texts to its declarations by tool and parameter name.
// They are the model's whole manual of its tools: a change here changes how
// the assistant works.

import { CASE_RECORDING_TOOL_TEXTS } from "./caseRecordingTexts";
import { CASE_SEARCH_TOOL_TEXTS } from "./caseSearchTexts";
import { KNOWLEDGE_CHANGE_TOOL_TEXTS } from "./knowledgeChangeTexts";
import { KNOWLEDGE_TOOL_TEXTS } from "./knowledgeTexts";
import { RUNNING_TOOL_TEXTS } from "./runningTexts";
import type { ToolText } from "./textTypes";
import { VERSIONS_AND_GRAPH_TOOL_TEXTS } from "./versionsAndGraphTexts";
import { WORKSPACE_READING_TOOL_TEXTS } from "./workspaceReadingTexts";
import { WORKSPACE_WRITING_TOOL_TEXTS } from "./workspaceWritingTexts";

export type { ToolItemFieldText, ToolParameterText, ToolText } from "./textTypes";
export { RUNTIME_FIRST_USE_SENTENCE } from "./runningTexts";

/** In the registry's order of groups. */
export const TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  ...KNOWLEDGE_TOOL_TEXTS,
  ...WORKSPACE_READING_TOOL_TEXTS,
  ...WORKSPACE_WRITING_TOOL_TEXTS,
  ...RUNNING_TOOL_TEXTS,
  ...VERSIONS_AND_GRAPH_TOOL_TEXTS,
  ...CASE_SEARCH_TOOL_TEXTS,
  ...CASE_RECORDING_TOOL_TEXTS,
  ...KNOWLEDGE_CHANGE_TOOL_TEXTS,
};
