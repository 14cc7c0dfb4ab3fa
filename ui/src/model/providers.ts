// Which route answers. In a build with the hosted service: the user's own
// model server when the settings say so, else the hosted service. In a build
// without it the own server is the only route, whatever the settings hold.
import { useSettingsStore } from "../foundation/stores/settingsStore";
import { HostedModelProvider } from "./hosted/HostedModelProvider";
import { hostedModelsAvailable } from "./hosted/hostedService";
import { OwnServerProvider } from "./own/OwnServerProvider";
import type { ModelProvider, ProviderKind } from "./types";

const ownServer = new OwnServerProvider();
const hosted = new HostedModelProvider();

export const currentProviderKind = (): ProviderKind =>
  hostedModelsAvailable() && !useSettingsStore.getState().useOwnModel ? "zelt_cloud" : "own_server";

/** The route of a given kind: a conversation stays on the route its answers came from, where that route exists. */
export const modelProviderFor = (kind: ProviderKind): ModelProvider => (kind === "zelt_cloud" && hostedModelsAvailable() ? hosted : ownServer);

export const currentModelProvider = (): ModelProvider => modelProviderFor(currentProviderKind());
