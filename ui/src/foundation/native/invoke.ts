import { transport, type InvokeOptions } from "./transport";

/**
 * Calls a native command: an application command by its bare name, or a shell
 * service operation as "plugin:" + service + "|" + operation. Resolves with the
 * answer; rejects with the failure's text. No retries, time limits or logging.
 */
export function invoke<T = unknown>(cmd: string, args: unknown = {}, options?: InvokeOptions): Promise<T> {
  try {
    return transport().invoke(cmd, args, options) as Promise<T>;
  } catch (e) {
    return Promise.reject(e);
  }
}
