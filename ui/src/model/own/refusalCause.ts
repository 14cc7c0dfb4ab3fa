// Why the own model's server refused, as far as its answer told the native
// side; the channel carries it and the texts say it.

export type RefusalCause = "context_full" | "no_tools" | "key_refused" | "no_access" | null;
