// The ways a structured call fails besides a plain error.
import type { RefusalCause } from "../own/refusalCause";
import type { StructuredUsage } from "../types";

/** The model answered, but not with an object that fits the schema. */
export class StructuredOutputError extends Error {
  constructor(
    message: string,
    readonly complaints: string[],
    readonly usage: StructuredUsage,
  ) {
    super(message);
    this.name = "StructuredOutputError";
  }
}

/** The own server refused the request (its status, and a cause when the native side named one). */
export class OwnServerRefusal extends Error {
  constructor(
    message: string,
    readonly status: number,
    readonly cause: RefusalCause,
  ) {
    super(message);
    this.name = "OwnServerRefusal";
  }
}
