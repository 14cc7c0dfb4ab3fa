// The front end's one way to the native side.
export * from "./assets";
export * from "./base64";
export * from "./channel";
export * from "./commands";
export * from "./errors";
export * from "./events";
export * from "./invoke";
export * from "./pythonRuntime";
export * from "./shell";
export type * from "./spaceAnswers";
export type * from "./syncAnswers";
export { setTransport, type InvokeOptions, type NativeEvent, type Transport } from "./transport";
export { useNativeEvent } from "./useNativeEvent";
