// Which route a request takes, in a build with the hosted service and in one
// without it: without it the user's own model is the route everywhere, so
// connecting one is the only choice there is to make.
import { afterEach, describe, expect, it } from "vitest";

import { useSettingsStore } from "../foundation/stores/settingsStore";
import { hostedModelsAvailable, setHostedBaseUrlForTests } from "./hosted/hostedService";
import { currentModelProvider, currentProviderKind, modelProviderFor } from "./providers";
import type { ProviderKind } from "./types";

afterEach(() => {
  setHostedBaseUrlForTests(null);
  useSettingsStore.setState({ useOwnModel: false });
});

describe("the route", () => {
  it.each<[string, string, boolean, ProviderKind, ProviderKind, ProviderKind]>([
    // build's hosted address, useOwnModel, current route, the route kept for a hosted conversation, for an own one
    ["this build, own model not chosen", "", false, "own_server", "own_server", "own_server"],
    ["this build, own model chosen", "", true, "own_server", "own_server", "own_server"],
    ["a hosted build, own model not chosen", "https://models.zelt.example", false, "zelt_cloud", "zelt_cloud", "own_server"],
    ["a hosted build, own model chosen", "https://models.zelt.example", true, "own_server", "zelt_cloud", "own_server"],
  ])("%s", (_, address, useOwnModel, current, forHosted, forOwn) => {
    setHostedBaseUrlForTests(address);
    useSettingsStore.setState({ useOwnModel });
    expect(hostedModelsAvailable()).toBe(address !== "");
    expect(currentProviderKind()).toBe(current);
    expect(currentModelProvider().kind).toBe(current);
    expect(modelProviderFor("zelt_cloud").kind).toBe(forHosted);
    expect(modelProviderFor("own_server").kind).toBe(forOwn);
  });

  it("is this build's own model when the build names no hosted address", () => {
    expect(hostedModelsAvailable()).toBe(false);
    expect(currentProviderKind()).toBe("own_server");
  });
});
