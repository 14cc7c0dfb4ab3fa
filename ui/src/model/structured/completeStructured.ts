// The validate-and-repair loop of structured calls on the own route: ask for
// one object (by a forced tool call, or as bare JSON), check it against the
// schema, and give the model one chance to mend what did not fit.
import type { CompletionAnswer } from "../own/completeOwnModelOnce";
import { toChatCompletionsBody } from "../own/chatCompletionsBody";
import type { OwnModelProfile } from "../own/ownModelConfig";
import type { ModelMessage, StructuredRequest, StructuredResult, StructuredUsage } from "../types";
import { StructuredOutputError } from "./errors";
import { validateJsonSchema } from "./validateJsonSchema";

export type StructuredMode = "tool" | "json";
export type CompletionSender = (body: Record<string, unknown>) => Promise<CompletionAnswer>;

export const JSON_MODE_INSTRUCTION =
  "Answer with one JSON object only, no prose and no code fence, matching this JSON schema exactly (every required key present, enum values verbatim):";

const REPAIR_ECHO_LIMIT = 8000;

export interface StructuredOptions {
  profile: OwnModelProfile;
  mode: StructuredMode;
  sender: CompletionSender;
  /** Repair rounds after the first attempt (default 1). */
  repairs?: number;
}

interface TakenApart {
  value?: Record<string, unknown>;
  complaints: string[];
  /** What the model said, echoed back to it in a repair round. */
  echo: string;
}

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

function contentText(content: unknown): string {
  if (typeof content === "string") return content;
  if (!Array.isArray(content)) return "";
  return content.map((p) => (isObject(p) && typeof p.text === "string" ? p.text : "")).join("");
}

/** A leading think element and a code fence around the whole text are not part of the answer. */
export function unwrapJsonText(text: string): string {
  let t = text.trim().replace(/^<think\b[^>]*>[\s\S]*?<\/think\s*>/i, "").trim();
  const fenced = /^```(?:json)?[^\S\n]*\n?([\s\S]*?)\n?```$/i.exec(t);
  if (fenced) t = fenced[1].trim();
  return t;
}

function objectOrComplaint(value: unknown, schema: unknown, echo: string): TakenApart {
  if (!isObject(value)) return { complaints: ["the output was not a JSON object"], echo };
  return { value, complaints: validateJsonSchema(schema, value), echo };
}

function takeApart(answer: CompletionAnswer, mode: StructuredMode, request: StructuredRequest): TakenApart {
  const message = answer.choices?.[0]?.message;
  const content = contentText(message?.content);
  if (mode === "tool") {
    const calls = message?.tool_calls ?? [];
    const call = calls.find((c) => c?.function?.name === request.tool.name) ?? calls[0];
    if (!call) return { complaints: [`the model answered in prose instead of calling the ${request.tool.name} tool`], echo: content };
    const args = call.function?.arguments;
    if (isObject(args)) return objectOrComplaint(args, request.tool.schema, JSON.stringify(args));
    if (args === undefined || args === null || (typeof args === "string" && args.trim() === "")) {
      return { complaints: ["the tool call carried no arguments"], echo: content };
    }
    const text = typeof args === "string" ? args : JSON.stringify(args);
    let parsed: unknown;
    try {
      parsed = JSON.parse(text);
    } catch {
      return { complaints: ["the tool call arguments were not JSON"], echo: text };
    }
    return objectOrComplaint(parsed, request.tool.schema, text);
  }
  if (content.trim() === "") return { complaints: ["the model gave no content"], echo: content };
  let parsed: unknown;
  try {
    parsed = JSON.parse(unwrapJsonText(content));
  } catch {
    return { complaints: ["the content was not one JSON object"], echo: content };
  }
  return objectOrComplaint(parsed, request.tool.schema, content);
}

const echoOf = (text: string): string =>
  text.trim() === "" ? "(no output)" : text.length > REPAIR_ECHO_LIMIT ? `${text.slice(0, REPAIR_ECHO_LIMIT)}...` : text;

export async function completeStructured(request: StructuredRequest, options: StructuredOptions): Promise<StructuredResult> {
  const { profile, mode, sender } = options;
  const repairs = Math.max(0, options.repairs ?? 1);
  const system =
    mode === "json"
      ? `${request.system}\n\n${JSON_MODE_INSTRUCTION}\n${JSON.stringify(request.tool.schema)}`
      : request.system;
  const messages: ModelMessage[] = [...request.messages];
  const usage: StructuredUsage = { inputTokens: 0, outputTokens: 0 };
  let model = profile.model;
  for (let attempt = 0; ; attempt++) {
    const body = toChatCompletionsBody(
      {
        system,
        messages,
        maxTokens: request.maxTokens,
        ...(mode === "tool"
          ? {
              tools: [{ name: request.tool.name, description: request.tool.description ?? "", input_schema: request.tool.schema }],
              toolChoice: { type: "tool" as const, name: request.tool.name },
            }
          : {}),
      },
      profile,
    );
    if (mode === "json") body.response_format = { type: "json_object" };
    const answer = await sender(body);
    usage.inputTokens += answer.usage?.prompt_tokens ?? 0;
    usage.outputTokens += answer.usage?.completion_tokens ?? 0;
    if (typeof answer.model === "string" && answer.model !== "") model = answer.model;
    if (answer.choices?.[0]?.finish_reason === "length") {
      throw new StructuredOutputError(
        `The model's output was cut off at ${request.maxTokens} tokens (output truncated): read a smaller range.`,
        ["output truncated"],
        { ...usage },
      );
    }
    const taken = takeApart(answer, mode, request);
    if (taken.complaints.length === 0 && taken.value) {
      return { value: taken.value, usage: { ...usage }, model, ...(attempt > 0 ? { repaired: true } : {}) };
    }
    const joined = taken.complaints.join("; ");
    if (attempt >= repairs) {
      const n = attempt + 1;
      throw new StructuredOutputError(
        `The model's output did not match the schema after ${n} attempt${n > 1 ? "s" : ""}: ${joined}`,
        taken.complaints,
        { ...usage },
      );
    }
    messages.push(
      { role: "assistant", content: echoOf(taken.echo) },
      {
        role: "user",
        content: `Your output did not match the required schema: ${joined}. Emit the complete, valid result again, with every required field.`,
      },
    );
  }
}
