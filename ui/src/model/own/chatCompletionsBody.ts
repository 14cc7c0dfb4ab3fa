// A model request in the chat-completions form an own server takes: the
// system prompt as the first message, tool calls and results as their own
// messages, and what this model cannot be shown as a short placeholder.
import type { ContentBlock, ModelMessage, ModelRequest, ModelTool, TextBlock, ToolChoice } from "../types";
import type { OwnModelProfile } from "./ownModelConfig";

const TOOL_RESULT_PIECE_LIMIT = 2000;
const CUT_NOTE = "... [cut: too long to send]";
const DEFAULT_ANSWER_LIMIT = 4096;

type Json = Record<string, any>;
const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);

export function documentPlaceholder(block: Json): string {
  const name = typeof block.name === "string" && block.name !== "" ? block.name : block.title;
  return typeof name === "string" && name !== ""
    ? `[the document ${name}, which this model cannot be shown. Ask for its text if you need it.]`
    : "[a document this model cannot be shown. Ask for its text if you need it.]";
}

export function imagePlaceholder(block: Json): string {
  const source = isObject(block.source) ? block.source : {};
  const mediaType = typeof source.media_type === "string" && source.media_type !== "" ? source.media_type : "image";
  return `[an image (${mediaType}) that this model cannot be shown. Any name for it is in the text beside this.]`;
}

export function systemText(system: ModelRequest["system"]): string {
  if (typeof system === "string") return system;
  if (!Array.isArray(system)) return "";
  return system
    .map((block: TextBlock) => (typeof block?.text === "string" ? block.text : ""))
    .filter((t) => t !== "")
    .join("\n\n");
}

const asJson = (value: unknown): string => {
  const text = JSON.stringify(value) ?? String(value);
  return text.length > TOOL_RESULT_PIECE_LIMIT ? text.slice(0, TOOL_RESULT_PIECE_LIMIT) + CUT_NOTE : text;
};

function toolResultText(content: unknown): string {
  if (typeof content === "string") return content;
  if (!Array.isArray(content)) return asJson(content);
  return content
    .map((block) => {
      if (isObject(block) && block.type === "text" && typeof block.text === "string") return block.text;
      if (isObject(block) && block.type === "image") return imagePlaceholder(block);
      if (isObject(block) && block.type === "document") return documentPlaceholder(block);
      return asJson(block);
    })
    .join("\n");
}

const textForm = (content: unknown): string =>
  content === null || content === undefined ? "" : typeof content === "object" ? JSON.stringify(content) : String(content);

function imagePart(block: Json): Json | null {
  const source = isObject(block.source) ? block.source : {};
  if (source.type === "base64") return { type: "image_url", image_url: { url: `data:${source.media_type};base64,${source.data}` } };
  if (typeof source.url === "string") return { type: "image_url", image_url: { url: source.url } };
  return null;
}

function assistantMessage(blocks: ContentBlock[]): Json {
  const texts = blocks.filter((b): b is TextBlock => isObject(b) && b.type === "text").map((b) => b.text);
  const calls = blocks
    .filter((b) => isObject(b) && b.type === "tool_use")
    .map((b) => {
      const use = b as Json;
      return {
        id: use.id,
        type: "function",
        function: { name: use.name, arguments: JSON.stringify(use.input ?? {}) },
      };
    });
  const message: Json = { role: "assistant", content: texts.length > 0 ? texts.join("\n") : null };
  if (calls.length > 0) message.tool_calls = calls;
  return message;
}

function userMessages(blocks: ContentBlock[], vision: boolean): Json[] {
  const out: Json[] = [];
  const parts: Json[] = [];
  for (const block of blocks) {
    if (!isObject(block)) continue;
    if (block.type === "tool_result") {
      out.push({ role: "tool", tool_call_id: block.tool_use_id, content: toolResultText(block.content) });
    } else if (block.type === "text") {
      parts.push({ type: "text", text: block.text });
    } else if (block.type === "image") {
      const part = vision ? imagePart(block) : null;
      parts.push(part ?? { type: "text", text: imagePlaceholder(block) });
    } else if (block.type === "document") {
      parts.push({ type: "text", text: documentPlaceholder(block) });
    }
  }
  // A message of tool results alone needs no empty user turn after it.
  if (parts.length > 0) {
    const allText = parts.every((p) => p.type === "text");
    out.push({ role: "user", content: allText ? parts.map((p) => p.text).join("\n") : parts });
  }
  return out;
}

function messageOf(message: ModelMessage, vision: boolean): Json[] {
  const { role, content } = message;
  if (role !== "user" && role !== "assistant") return [{ role, content: "" }];
  if (typeof content === "string") return [{ role, content }];
  if (!Array.isArray(content)) return [{ role, content: textForm(content) }];
  return role === "assistant" ? [assistantMessage(content)] : userMessages(content, vision);
}

function toolChoiceOf(choice: ToolChoice): unknown {
  if (choice === "auto" || choice === "none") return choice;
  return { type: "function", function: { name: choice.name } };
}

export interface ChatCompletionsRequest {
  system: ModelRequest["system"];
  messages: ModelMessage[];
  tools?: ModelTool[];
  toolChoice?: ToolChoice;
  maxTokens?: number;
}

export function toChatCompletionsBody(
  request: ChatCompletionsRequest,
  profile: OwnModelProfile,
  answerLimit?: number,
): Json {
  const messages: Json[] = [];
  const system = systemText(request.system);
  if (system !== "") messages.push({ role: "system", content: system });
  for (const message of request.messages) messages.push(...messageOf(message, profile.vision));
  const body: Json = {
    model: profile.model,
    messages,
    stream: true,
    stream_options: { include_usage: true },
  };
  const tools = request.tools ?? [];
  if (tools.length > 0) {
    body.tools = tools.map((t) => ({ type: "function", function: { name: t.name, description: t.description, parameters: t.input_schema } }));
  }
  const limit = answerLimit ?? request.maxTokens ?? DEFAULT_ANSWER_LIMIT;
  if (profile.maxTokensField !== "max_completion_tokens") body.max_tokens = limit;
  if (profile.maxTokensField !== "max_tokens") body.max_completion_tokens = limit;
  if (request.toolChoice !== undefined) body.tool_choice = toolChoiceOf(request.toolChoice);
  return body;
}
