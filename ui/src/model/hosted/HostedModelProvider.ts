// The route to the maker's hosted model service.
import type { ModelProvider, ProviderCapabilities } from "../types";
import { completeHosted } from "./completeHosted";
import { streamHostedModel } from "./streamHostedModel";

const HOSTED_CAPABILITIES: ProviderCapabilities = { tools: true, vision: true, pdf: true, window: 200000, structured: "tool" };

export class HostedModelProvider implements ModelProvider {
  readonly kind = "zelt_cloud" as const;
  capabilities = async (): Promise<ProviderCapabilities> => ({ ...HOSTED_CAPABILITIES });
  stream = streamHostedModel;
  complete = completeHosted;
}
