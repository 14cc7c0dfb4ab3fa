// Which route answers: the user's own model server when the settings say so,
// else the hosted service.
import { useSettingsStore } from "../foundation/stores/settingsStore";
import { HostedModelProvider } from "./hosted/HostedModelProvider";
import { OwnServerProvider } from "./own/OwnServerProvider";
import type { ModelProvider, ProviderKind } from "./types";

const ownServer = new OwnServerProvider();
const hosted = new HostedModelProvider();

export const currentProviderKind = (): ProviderKind => (useSettingsStore.getState().useOwnModel ? "own_server" : "zelt_cloud");

/** The route of a given kind: a conversation stays on the route its answers came from. */
export const modelProviderFor = (kind: ProviderKind): ModelProvider => (kind === "own_server" ? ownServer : hosted);

export const currentModelProvider = (): ModelProvider => modelProviderFor(currentProviderKind());
