import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { Channel } from "./channel";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "./fakeBridge";
import * as s from "./shell";

let fake: FakeBridge;
beforeEach(() => {
  fake = installFakeBridge();
});
afterEach(() => uninstallFakeBridge());

describe("shell-service wrappers", () => {
  const channel = { id: 3, toJSON: () => "__CHANNEL__:3" } as unknown as Channel;
  it.each([
    ["plugin:path|resolve_directory", () => s.appDataDir(), { directory: "AppData" }],
    ["plugin:path|join", () => s.joinPath("/d", "figures", "calc"), { paths: ["/d", "figures", "calc"] }],
    ["plugin:fs|mkdir", () => s.mkdir("/d/documents"), { path: "/d/documents", options: { recursive: true } }],
    ["plugin:fs|read_text_file", () => s.readTextFile("/d/a.md"), { path: "/d/a.md" }],
    ["plugin:dialog|open", () => s.openDialog({ multiple: true, filters: [{ name: "Photos", extensions: ["jpg"] }] }),
      { options: { multiple: true, directory: false, filters: [{ name: "Photos", extensions: ["jpg"] }] } }],
    ["plugin:dialog|save", () => s.saveDialog({ defaultPath: "bundle.zip" }), { options: { defaultPath: "bundle.zip", filters: [] } }],
    ["plugin:shell|open", () => s.openAddress("https://github.com/login/device"), { path: "https://github.com/login/device" }],
    ["plugin:window|minimize", () => s.windowMinimize(), { label: "main" }],
    ["plugin:window|toggle_maximize", () => s.windowToggleMaximize(), { label: "main" }],
    ["plugin:window|close", () => s.windowClose(), { label: "main" }],
    ["plugin:window|is_maximized", () => s.windowIsMaximized(), { label: "main" }],
    ["plugin:window|start_dragging", () => s.windowStartDragging(), { label: "main" }],
    ["plugin:webview|set_webview_zoom", () => s.setWebviewZoom(1.25), { label: "main", value: 1.25 }],
    ["plugin:log|log", () => s.log(s.LOG_WARN, "careful"), { level: 4, message: "careful" }],
    ["plugin:process|restart", () => s.restart(), {}],
    ["plugin:updater|check", () => s.updaterCheck(), {}],
    ["plugin:updater|download_and_install", () => s.updaterDownloadAndInstall(channel), { onEvent: "__CHANNEL__:3" }],
    ["plugin:deep-link|get_current", () => s.deepLinkGetCurrent(), {}],
    ["plugin:app|version", () => s.appVersion(), {}],
  ] as const)("%s", async (name, run, args) => {
    fake.on(name, () => null);
    await run();
    expect(fake.calls.map((c) => [c.cmd, c.args])).toStrictEqual([[name, args]]);
  });

  it("writes files as raw bytes with the path and options in headers", async () => {
    fake.on("plugin:fs|write_file", () => null).on("plugin:fs|write_text_file", () => null);
    await s.writeFile("/d/figures/a b.png", new Uint8Array([1, 2, 3]));
    await s.writeTextFile("/d/html-preview/x.html", "ü", { append: true });
    const [bin, text] = fake.calls;
    expect(bin.raw).toEqual(new Uint8Array([1, 2, 3]));
    expect(bin.options?.headers).toEqual({ "Zelt-Path": "%2Fd%2Ffigures%2Fa%20b.png", "Zelt-Options": "%7B%7D" });
    expect(Array.from(text.raw as Uint8Array)).toEqual([0xc3, 0xbc]);
    expect(decodeURIComponent(text.options!.headers!["Zelt-Options"])).toBe('{"append":true}');
  });

  it("opens only web, mail and telephone addresses", async () => {
    fake.on("plugin:shell|open", () => null);
    await expect(s.openAddress("mailto:a@b.c")).resolves.toBeNull();
    await expect(s.openAddress("tel:+49")).resolves.toBeNull();
    for (const bad of ["file:///etc/passwd", "javascript:alert(1)", "zelt://join", "/usr/bin/xterm"])
      await expect(s.openAddress(bad)).rejects.toBe(`Only web, mail and telephone addresses can be opened: ${bad}`);
    expect(fake.callsOf("plugin:shell|open")).toHaveLength(2);
  });
});
