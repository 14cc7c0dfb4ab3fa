// Model access: the front end's one way to ask a language model, by the
// user's own server or by the hosted service.
export * from "./types";
export { purposeProfiles, profileOf, HOSTED_MODEL_IDS, CLASS_EFFORTS, type PurposeProfile } from "./purposes";
export { currentModelProvider, currentProviderKind, modelProviderFor } from "./providers";
export { cancelModelRequest, cancelAllModelRequests, runningModelRequestCount, resetModelRequestsForTests } from "./registry";
export { newRequestId } from "./requestIds";
export { completeText, CUT_OFF_TEXT, EMPTY_ANSWER_TEXT, type TextAsk } from "./completeText";
export { readMessageEvents, type MessageStreamResult } from "./stream/readMessageEvents";
export { completeStructured, type StructuredMode, type CompletionSender } from "./structured/completeStructured";
export { validateJsonSchema } from "./structured/validateJsonSchema";
export { StructuredOutputError, OwnServerRefusal } from "./structured/errors";
export { OwnServerProvider } from "./own/OwnServerProvider";
export { streamOwnModel } from "./own/streamOwnModel";
export { toChatCompletionsBody } from "./own/chatCompletionsBody";
export { completionStreamToMessageEvents } from "./own/completionStream";
export { openOwnModelChannel, type OwnModelFinal } from "./own/ownModelChannel";
export { completeOwnModelOnce, type CompletionAnswer } from "./own/completeOwnModelOnce";
export { ownModelAnswerBudget, ownModelPromptBudget } from "./own/budgets";
export type { OwnModelConfig, OwnModelState, OwnModelProfile, MaxTokensField } from "./own/ownModelConfig";
export { HostedModelProvider } from "./hosted/HostedModelProvider";
export { HostedModelError, NOT_SET_UP_TEXT, hostedModelsAvailable, setHostedBaseUrlForTests } from "./hosted/hostedService";
export { setHostedSession, type HostedSession } from "./hosted/hostedSession";
