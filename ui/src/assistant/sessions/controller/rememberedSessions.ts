// The conversation each user had open in each space, for the run of the
// window: a chat that opens again there carries on with it.
const remembered = new Map<string, string>();

const keyOf = (userId: string, spaceId: string) => JSON.stringify([userId, spaceId]);

export function rememberSession(userId: string, spaceId: string, sessionId: string): void {
  remembered.set(keyOf(userId, spaceId), sessionId);
}

export const rememberedSession = (userId: string, spaceId: string): string | null => remembered.get(keyOf(userId, spaceId)) ?? null;

/** Forgets every remembered session (tests start from nothing). */
export function forgetRememberedSessions(): void {
  remembered.clear();
}
