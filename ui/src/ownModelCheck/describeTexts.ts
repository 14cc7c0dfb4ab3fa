// The explanations the user reads after a connection check.
import { counted } from "../foundation/data/conventions/counts";

export const READY_LEAD = "Connected. It answers, calls tools and keeps the whole of a long message in view (checked in ";
/** The time the check took, with its unit: "1 second", "42 seconds". */
export const checkedSeconds = (seconds: number): string => counted(seconds, "second");
export const READY_REST =
  "). Zelt has not measured how well it reasons, so long investigations may not hold up the way they do on Zelt's own models.";
/** The same for a build that has no models of its own to compare with. */
export const READY_REST_OWN_ONLY = "). Zelt has not measured how well it reasons, so long investigations may not hold up.";

export const CHAT_ONLY_OLLAMA_TEXT =
  "It answers, but Ollama refuses tools for this model, so Zelt will only chat with it: no searching your knowledge, no cases. A model that supports tools, such as qwen2.5 or llama3.1, will do far more.";
export const CHAT_ONLY_REFUSED_TEXT =
  "It answers, but its server refuses tools, so Zelt will only chat with it: no searching your knowledge, no cases. On vLLM, start the server with --enable-auto-tool-choice and a --tool-call-parser; on llama.cpp's server, with --jinja. Then check again.";
export const CHAT_ONLY_NOT_CALLED_TEXT =
  "It answers, but it did not call a tool when asked to, so Zelt will only chat with it: no searching your knowledge, no cases. A model that supports tool calling will do far more.";

/** Around the window note, " ({n} tokens)" or nothing. */
export const TOO_SMALL_OLLAMA_LEAD =
  "The model loses part of a long message, so it would answer without Zelt's instructions and tools, which come first. Ollama is holding too little context";
export const TOO_SMALL_OLLAMA_REST =
  ". In Ollama's settings, set the context length to 32k or more, or start Ollama with OLLAMA_CONTEXT_LENGTH=32768 set. Then check again.";
export const TOO_SMALL_SERVER_LEAD =
  "The model loses part of a long message, so it would answer without Zelt's instructions and tools, which come first. Its server holds too little context";
export const TOO_SMALL_SERVER_REST = ": raise it to at least 32,768 tokens, then check again.";

export const STOPPED_TEXT = "Check stopped. The connection is saved; check again when you are ready.";

export const SAMPLE_READ_OK_NOTE =
  " It read a sample page into Zelt's structure (the shape of a skim; how much a deep read captures depends on the model).";
export const SAMPLE_READ_FAILED_NOTE = " It could not read a sample page into Zelt's structure";
export const SAMPLE_READ_FAILED_END = ": reading documents on this model will often fail or be thin.";
export const NO_VISION_NOTE = " Figures will be skipped: this model has no vision.";
export const READING_QUALITY_NOTE =
  " Reading quality depends on your model; the minimum recommended is a 70B-class model with a 32k window.";
