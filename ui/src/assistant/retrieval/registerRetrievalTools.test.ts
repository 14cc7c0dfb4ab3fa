import { afterEach, describe, expect, it } from "vitest";

import { toolRegistrations } from "../../foundation/shell/start/startHooks";
import { troubleshootingHooks } from "../cases/binding/troubleshootingHooks";
import { findToolDefinition } from "../tools/declarations/toolDefinitions";
import { clearToolRegistry, toolHandlers } from "../tools/registry";
import { markPreCaseRetrieval } from "./preCaseMark";
import { RETRIEVAL_TOOL_NAMES, installRetrievalTools, registerRetrievalTools } from "./registerRetrievalTools";

afterEach(() => clearToolRegistry());

describe("the retrieval tools at start-up", () => {
  it("are filled into the registry once by the start-up's tool registrations, none behind a card", () => {
    registerRetrievalTools();
    registerRetrievalTools();
    expect(toolRegistrations.list().filter((r) => r === installRetrievalTools)).toHaveLength(1);
    for (const register of toolRegistrations.list()) register();
    expect(RETRIEVAL_TOOL_NAMES).toEqual([
      "search_materials", "search_investigations", "similar_cases", "get_document_map", "read_document_region", "get_index_area",
      "find_related", "traverse_causal", "find_path", "upstream_causes", "predict", "frame_design", "frame_explain",
    ]);
    for (const name of RETRIEVAL_TOOL_NAMES) {
      expect(toolHandlers.has(name), name).toBe(true);
      expect(findToolDefinition(name)?.requiresConfirmation, name).toBe(false);
    }
  });

  it("give the case tools the search mark and the frame", () => {
    installRetrievalTools();
    markPreCaseRetrieval();
    expect(troubleshootingHooks().takePreCaseRetrievalMark()).toEqual(expect.any(Number));
    expect(troubleshootingHooks().takePreCaseRetrievalMark()).toBeNull();
  });
});
