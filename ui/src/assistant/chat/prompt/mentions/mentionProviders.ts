// What an @ mention or the open tab puts into the prompt, by its type. Each
// type has one provider; the knowledge nodes, workspace files and cases are
// built in, and later views register their own.

export interface MentionChunk {
  title: string;
  content: string;
}

export interface MentionProvider {
  /** The chunk for the prompt, or null when the item is gone. `space` is the current space. */
  getContext(id: string, space: string): Promise<MentionChunk | null>;
  /** A one-line description, for the composer's chips. */
  getSummary(id: string, space: string): Promise<string | null>;
}

const providers = new Map<string, MentionProvider>();

export function registerMentionProvider(type: string, provider: MentionProvider): void {
  providers.set(type, provider);
}

export function mentionProviderFor(type: string): MentionProvider | undefined {
  return providers.get(type);
}
