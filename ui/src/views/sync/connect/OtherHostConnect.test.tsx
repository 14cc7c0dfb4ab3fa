// Connecting to another https host: the test, the connect with the starting
// configuration, and a typed token that reaches only the two commands made
// for it, never a log line, a cache key, a toast or a shown error.
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { Toaster } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { forwardConsoleToLog } from "../../../foundation/shell/start/consoleToLog";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../../foundation/stores/syncStore";
import { DEFAULT_GIT_CONFIG } from "../../../sync/gitConfig";
import { ME } from "../../../test/fixtures";
import { renderWithQueries } from "../testing";
import { OtherHostConnect } from "./OtherHostConnect";

const SENTINEL = "tok-sentinel-7f3a9c-secret";
const REMOTE = "https://git.example.com/anna/zelt-sync.git";

let bridge: FakeBridge;
let stopForwarding: () => void;
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const click = async (name: string) => {
  fireEvent.click(screen.getByRole("button", { name }));
  await flush();
};

function tested(visibility: string, reachable = true) {
  return {
    reachable,
    branch_found: reachable,
    visibility,
    visibility_note: visibility === "public" ? "The repository is public: anyone can read it." : "The host says the repository is private.",
    host_kind: "other",
    message: reachable ? "Reached the repository; its branch main exists." : "Could not reach the repository.",
  };
}

beforeEach(() => {
  bridge = installFakeBridge();
  bridge.on("plugin:log|log", () => null);
  stopForwarding = forwardConsoleToLog();
  vi.spyOn(console, "warn");
  useSpaceStore.getState().setCurrentSpace(ME, "personal");
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
  queryClient.clear();
});
afterEach(() => {
  cleanup();
  stopForwarding();
  uninstallFakeBridge();
  vi.restoreAllMocks();
});

describe("connecting to another host", () => {
  it("tests, then connects with the starting configuration, and keeps the token to its two commands", async () => {
    let connects = 0;
    bridge
      .on("git_sync_test", () => tested("private"))
      .on("git_sync_connect", () => {
        connects++;
        if (connects === 1) throw "The host turned the first push away.";
        return { needs_choice: false, remote: null, local: null, report: { mode: "sync", committed: true, pushed: true } };
      })
      .on("git_sync_status", () => {
        throw "Status task failed";
      })
      .on("sync_history", () => [])
      .on("sync_conflicts", () => [])
      .on("kb_duplicates", () => []);
    let reread = 0;
    renderWithQueries(
      <>
        <OtherHostConnect space={ME} onDone={() => reread++} />
        <Toaster />
      </>,
    );
    expect(field("Access token").type).toBe("password");
    expect(field("Access token").autocomplete).toBe("off");

    type("Repository URL", ` ${REMOTE} `);
    type("User name", "oauth2");
    type("Access token", SENTINEL);
    await click("Test");
    expect(screen.getByRole("status").textContent).toContain("Reached the repository");
    await click("Connect and sync");
    expect(screen.getByRole("alert").textContent).toBe("The host turned the first push away.");
    expect(field("Access token").value).toBe("");
    // A first sync that failed may leave the space connected: the page reads it again.
    expect(reread).toBe(1);

    type("Access token", SENTINEL);
    await click("Connect and sync");
    await flush();
    expect(field("Access token").value).toBe("");
    expect(useSyncStore.getState().lastCycle).toMatchObject({ committed: true });

    const connect = bridge.callsOf("git_sync_connect")[1].args as { args: { config: object; token: string } };
    expect(connect.args).toEqual({
      org_id: ME,
      config: { ...DEFAULT_GIT_CONFIG, remote: REMOTE, transport: "https", branch: "main", username: "oauth2" },
      token: SENTINEL,
      join: null,
    });
    expect(bridge.callsOf("git_sync_test")[0].args).toEqual({ args: { remote: REMOTE, branch: "main", username: "oauth2", token: SENTINEL } });

    // The failed status read was logged and copied to the native log, without the token.
    expect(bridge.callsOf("plugin:log|log").length).toBeGreaterThan(0);
    const carriers = bridge.calls.filter((c) => JSON.stringify(c.args).includes(SENTINEL)).map((c) => c.cmd);
    expect([...new Set(carriers)].sort()).toEqual(["git_sync_connect", "git_sync_test"]);
    expect(JSON.stringify(queryClient.getQueryCache().getAll().map((q) => q.queryKey))).not.toContain(SENTINEL);
    expect(document.body.textContent).not.toContain(SENTINEL);
    expect(JSON.stringify(useSyncStore.getState())).not.toContain(SENTINEL);
  });

  it("shows an unreachable or public repository in red and refuses to connect to a public one", async () => {
    bridge.on("git_sync_test", () => tested("public"));
    renderWithQueries(<OtherHostConnect space={ME} />);
    type("Repository URL", REMOTE);
    type("Access token", SENTINEL);
    const connect = screen.getByRole("button", { name: "Connect and sync" }) as HTMLButtonElement;
    expect(connect.disabled).toBe(false);
    await click("Test");
    expect(screen.getByRole("status").className).toContain("failed");
    expect(screen.getByRole("status").textContent).toContain("The repository is public");
    expect(connect.disabled).toBe(true);

    bridge.on("git_sync_test", () => tested("unknown", false));
    await click("Test");
    expect(screen.getByRole("status").className).toContain("failed");
    expect(connect.disabled).toBe(false);
  });

  it("asks for an address and a token before it connects", () => {
    renderWithQueries(<OtherHostConnect space={ME} />);
    const connect = screen.getByRole("button", { name: "Connect and sync" }) as HTMLButtonElement;
    expect(connect.disabled).toBe(true);
    type("Repository URL", REMOTE);
    expect(connect.disabled).toBe(true);
    type("Access token", "  ");
    expect(connect.disabled).toBe(true);
  });
});
