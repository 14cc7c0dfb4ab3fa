// The own-model view's words.

export const DEFAULT_ADDRESS = "http://localhost:11434/v1";

export const connectedLead = (model: string, host: string) => `Connected to ${model} at ${host}.`;
export const UNCONFIGURED_LEAD =
  "Use a model you run yourself, on this computer or on your company’s server, instead of Zelt’s. Anything that speaks the OpenAI format works: Ollama, LM Studio, vLLM, a company gateway.";

/** The lead of a build without the hosted models, where this is the only route. */
export const UNCONFIGURED_LEAD_OWN_ONLY =
  "Connect a model you run yourself, on this computer or on your company’s server: this build of Zelt has no models of its own. Anything that speaks the OpenAI format works: Ollama, LM Studio, vLLM, a company gateway.";

export const KEY_STORED_PLACEHOLDER = "A key is stored for this address";
export const KEY_EMPTY_PLACEHOLDER = "Usually empty for a model on this computer";
export const KEY_FORGOTTEN_NOTICE =
  "The stored key belongs to the old address and will be forgotten. Type the key for the new one, if it needs one.";
export const UNENCRYPTED_WARNING =
  "This address is not encrypted, so the whole conversation would cross the network where anyone on it could read it. For a server on another computer, use an https:// address.";

export const MODEL_PLACEHOLDER = "Find the models, or type one";
export const NO_MODELS_TEXT = "The server answered but listed no models. Type the model name yourself.";
export const wantsKeyText = (host: string) => `${host} wants a key, or refused the one you typed.`;
export const refusedText = (host: string, status: number) => `${host} refused the request (${status}).`;

export const OUTPUT_FIELD_HINT = "If the check fails with a refused request, try the other one. Servers disagree about this name.";
export const OUTPUT_FIELDS = [
  ["max_tokens", "max_tokens (Ollama, LM Studio, vLLM)"],
  ["max_completion_tokens", "max_completion_tokens (OpenAI, Azure)"],
  ["both", "Both"],
] as const;
export const VISION_LABEL = "The model can see images";
export const VISION_TEXT =
  "Off, the model is told an image was there but not shown it. On, page images and attachments are sent to it.";

export const ANSWERING_REFUSAL =
  "Zelt is answering in the chat. Let it finish, or stop it, then save and check the connection.";
export const CHECKING_TEXT =
  "Checking that it answers, calls tools, keeps the whole of a long message in view, and reads a sample page into Zelt's structure. The long parts send made-up text and can take a few minutes on a computer without a fast graphics card. Nothing about your work is in any of it.";

export const OWN_ROUTE_LEAD = "Goes to your own model:";
export const OWN_ROUTE_TEXT =
  " the conversation. Your questions, the answers, searching your knowledge, working cases, chat titles and summaries.";
export const HOSTED_ROUTE_LEAD = "Still goes to Zelt's models, and so to Zelt's servers:";
export const HOSTED_ROUTE_TEXT =
  " reading your documents, and adding to your knowledge base. That is reading a new manual, reading part of one more closely when a question needs it, recording a note from a conversation, correcting a fact Zelt holds, and the filing that follows them. Pages being read go with what the knowledge base already holds about them, so the two can be checked against each other; statements and lessons recorded here are part of that.";

/** The two notes of a build without the hosted models: everything goes to the user's own model, and nowhere else. */
export const OWN_ROUTE_ALL_TEXT =
  " everything Zelt asks a model. The conversation: your questions, the answers, searching your knowledge, working cases, chat titles and summaries. And reading your documents and adding to your knowledge base: reading a new manual, reading part of one more closely when a question needs it, recording a note from a conversation, correcting a fact Zelt holds, and the filing that follows them.";
export const NOWHERE_ELSE_LEAD = "Goes to no one else:";
export const NOWHERE_ELSE_TEXT = " this build has no hosted models, so no page, question or answer is sent to any other model service.";
