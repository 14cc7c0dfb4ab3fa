// The one client-side query cache of the window.
import { MutationCache, QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";

import { applyFamilyRules } from "./familyRules";

/** The rejection text, the error's message, or "Unknown error". */
export function failureMessage(error: unknown): string {
  if (typeof error === "string" && error !== "") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  if (error !== null && typeof error === "object" && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return "Unknown error";
}

export function makeQueryClient(): QueryClient {
  const client = new QueryClient({
    defaultOptions: { queries: { staleTime: 30_000, retry: 1 } },
    mutationCache: new MutationCache({
      onError: (error, _variables, _context, mutation) => {
        if (mutation.options.onError) return;
        toast.error(`Action failed: ${failureMessage(error)}`);
      },
    }),
  });
  applyFamilyRules(client);
  return client;
}

export const queryClient = makeQueryClient();
