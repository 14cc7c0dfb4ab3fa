// The query cache: its defaults, the family rules, the keys, the failure
// toast and the lifecycle calls.
import { QueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { connectGraphRefresh } from "../graphRefresh";
import { NO_RETRY_FAMILIES } from "./familyRules";
import { clearQueryCache, invalidateAfterReading, invalidateEverything } from "./lifecycle";
import { failureMessage, makeQueryClient, queryClient } from "./queryClient";
import { investigationKeys, queryKeys, workspaceKeys } from "./queryKeys";

afterEach(() => vi.restoreAllMocks());

describe("defaults and family rules", () => {
  const client = makeQueryClient();
  const options = (key: unknown[]) => client.defaultQueryOptions({ queryKey: key });

  const cases: [unknown[], number, number | false][] = [
    [["kb-nodes", "list", {}, "s"], 30_000, 1],
    [["search", "s", "pump", null], 60_000, 1],
    [["space-members", "s"], 60_000, 1],
    [["related-knowledge", "n1"], 300_000, 1],
    ...NO_RETRY_FAMILIES.map((f): [unknown[], number, false] => [[f, "s"], 30_000, false]),
  ];
  it.each(cases)("%j: stale after %s ms, retry %s", (key, staleTime, retry) => {
    expect(options(key)).toMatchObject({ staleTime, retry });
  });
});

describe("the key factories", () => {
  it.each([
    [queryKeys.kbNodes.all, ["kb-nodes"]],
    [queryKeys.kbNodes.list({ status: "approved" }), ["kb-nodes", "list", { status: "approved" }]],
    [queryKeys.kbNodes.detail("n1"), ["kb-nodes", "detail", "n1"]],
    [queryKeys.kbNodes.tree("n1"), ["kb-nodes", "tree", "n1"]],
    [queryKeys.kbDocuments.detail("d1"), ["kb-documents", "detail", "d1"]],
    [queryKeys.ontology.tree(), ["ontology", "tree"]],
    [queryKeys.ontology.node("o1"), ["ontology", "detail", "o1"]],
    [queryKeys.inferredFiles.byEquipment("e1"), ["inferred-files", "by-equipment", "e1"]],
    [queryKeys.inferredFiles.tree(), ["inferred-files", "tree"]],
    [investigationKeys.all("s1"), ["investigations", "s1"]],
    [investigationKeys.detail("c1"), ["investigations", "detail", "c1"]],
    [investigationKeys.children("c1"), ["investigations", "c1", "children"]],
    [workspaceKeys.all, ["workspace"]],
    [workspaceKeys.list("s1", "notes"), ["workspace", "list", "s1", "notes"]],
    [workspaceKeys.file("s1", "notes/a.md"), ["workspace", "file", "s1", "notes/a.md"]],
  ])("%j", (key, expected) => {
    expect(key).toEqual(expected);
  });
});

describe("a mutation that fails", () => {
  beforeEach(() => {
    vi.spyOn(toast, "error").mockImplementation(() => "");
  });

  const fail = async (client: QueryClient, error: unknown, onError?: () => void) => {
    const mutation = client.getMutationCache().build(client, {
      mutationFn: () => Promise.reject(error),
      ...(onError ? { onError } : {}),
    });
    await mutation.execute(undefined).catch(() => {});
  };

  it.each([
    ["Database error: no such table: x", "Action failed: Database error: no such table: x"],
    [new Error("The file is gone"), "Action failed: The file is gone"],
    [{ message: "From an object" }, "Action failed: From an object"],
    [undefined, "Action failed: Unknown error"],
    ["", "Action failed: Unknown error"],
  ])("without its own handler toasts %j", async (error, text) => {
    await fail(makeQueryClient(), error);
    expect(toast.error).toHaveBeenCalledWith(text);
  });

  it("with its own handler shows no toast", async () => {
    const own = vi.fn();
    await fail(makeQueryClient(), "boom", own);
    expect(own).toHaveBeenCalled();
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("failureMessage", () => {
    expect(failureMessage(42)).toBe("Unknown error");
  });
});

describe("lifecycle", () => {
  const fill = () => {
    for (const key of [["kb-nodes", "list"], ["ontology", "tree"], ["extraction-jobs", "latest"], ["system-indexes"], ["knowledge-index-rows"], ["kb-documents", "panel"], ["spaces"], ["workspace", "list"]])
      queryClient.setQueryData(key, 1);
  };
  afterEach(() => queryClient.clear());

  it("clearQueryCache leaves nothing", () => {
    fill();
    clearQueryCache();
    expect(queryClient.getQueryCache().getAll()).toEqual([]);
  });

  it("invalidateEverything marks every query stale", async () => {
    fill();
    await invalidateEverything();
    expect(queryClient.getQueryCache().getAll().every((q) => q.state.isInvalidated)).toBe(true);
  });

  it("a settled reading invalidates its six families and refreshes the graph", async () => {
    fill();
    const refresh = vi.fn();
    const disconnect = connectGraphRefresh(refresh);
    await invalidateAfterReading();
    disconnect();
    const invalidated = queryClient.getQueryCache().getAll().filter((q) => q.state.isInvalidated).map((q) => q.queryKey[0]);
    expect(invalidated.sort()).toEqual(["extraction-jobs", "kb-documents", "kb-nodes", "knowledge-index-rows", "ontology", "system-indexes"]);
    expect(refresh).toHaveBeenCalledTimes(1);
  });
});
