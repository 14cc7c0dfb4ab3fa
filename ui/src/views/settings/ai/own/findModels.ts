// "Find models": the server's list of models, with the context window of each
// it tells, or the sentence for why there is none.
import { errorText, ownModelListModels } from "../../../../foundation/native";
import { hostOf, savedAddress } from "./addressRules";
import { NO_MODELS_TEXT, refusedText, wantsKeyText } from "./ownModelTexts";

export type FoundModels = { models: string[]; windows: Record<string, number> } | { failure: string };

type Listing =
  | { kind: "found"; models: string[]; windows?: Record<string, number> }
  | { kind: "refused"; status: number; host: string }
  | { kind: "unreachable"; host: string; message: string };

export async function findModels(address: string, key: string): Promise<FoundModels> {
  const base = savedAddress(address);
  let listing: Listing;
  try {
    listing = (await ownModelListModels(base, key.trim() === "" ? null : key)) as Listing;
  } catch (e) {
    return { failure: errorText(e) };
  }
  if (listing.kind === "found") {
    if (listing.models.length === 0) return { failure: NO_MODELS_TEXT };
    return { models: listing.models, windows: listing.windows ?? {} };
  }
  if (listing.kind === "refused") {
    const host = listing.host || hostOf(base);
    return { failure: listing.status === 401 || listing.status === 403 ? wantsKeyText(host) : refusedText(host, listing.status) };
  }
  return { failure: listing.message };
}
