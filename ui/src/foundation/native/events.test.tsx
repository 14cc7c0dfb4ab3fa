import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { convertFileSrc } from "./assets";
import { Channel } from "./channel";
import { EVENTS, listen, subscribe } from "./events";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "./fakeBridge";
import { useNativeEvent } from "./useNativeEvent";

let fake: FakeBridge;
beforeEach(() => {
  fake = installFakeBridge();
});
afterEach(() => uninstallFakeBridge());

const flush = () => act(async () => {});

function SyncStatusProbe({ seen }: { seen: unknown[] }) {
  useNativeEvent(EVENTS.syncStatus, (e) => seen.push(e.payload));
  return null;
}

describe("listen", () => {
  it("delivers payloads until unsubscribed", async () => {
    const seen: unknown[] = [];
    const off = await listen("sync-status", (e) => seen.push(e.payload));
    fake.emit("sync-status", { space_id: "s1", changed: false });
    off();
    off();
    fake.emit("sync-status", { space_id: "s1", changed: true });
    expect(seen).toEqual([{ space_id: "s1", changed: false }]);
    expect(fake.listenerCount("sync-status")).toBe(0);
  });

  it("a component that unmounts before the subscription resolves leaves no listener", async () => {
    const seen: unknown[] = [];
    const view = render(<SyncStatusProbe seen={seen} />);
    view.unmount();
    await flush();
    expect(fake.listenerCount("sync-status")).toBe(0);
    fake.emit("sync-status", { n: 1 });
    expect(seen).toEqual([]);
  });

  it("a mounted component receives events and stops on unmount", async () => {
    const seen: unknown[] = [];
    const view = render(<SyncStatusProbe seen={seen} />);
    await flush();
    expect(fake.listenerCount("sync-status")).toBe(1);
    fake.emit("sync-status", { n: 1 });
    view.unmount();
    expect(fake.listenerCount("sync-status")).toBe(0);
    expect(seen).toEqual([{ n: 1 }]);
  });

  it("a failing subscription is ignored", async () => {
    uninstallFakeBridge();
    const stop = subscribe("space-left", () => {});
    await flush();
    expect(() => stop()).not.toThrow();
    await expect(listen("space-left", () => {})).rejects.toBe("The native bridge is not available in this page.");
  });
});

describe("Channel", () => {
  it("delivers messages in their order, whatever order they arrive in", () => {
    const got: unknown[] = [];
    const channel = new Channel<string>((m) => got.push(m));
    const drive = fake.channel(channel.id);
    drive.sendAt(1, "b");
    drive.sendAt(3, "d");
    expect(got).toEqual([]);
    drive.sendAt(0, "a");
    expect(got).toEqual(["a", "b"]);
    drive.sendAt(2, "c");
    expect(got).toEqual(["a", "b", "c", "d"]);
    expect(JSON.stringify({ onChunk: channel })).toBe(`{"onChunk":"__CHANNEL__:${channel.id}"}`);
    channel.close();
    expect(drive.open()).toBe(false);
  });

  it("the fake drives the channel a call carried", async () => {
    const got: unknown[] = [];
    fake.on("own_model_stream", () => null);
    const channel = new Channel((m) => got.push(m));
    const { ownModelStream } = await import("./commands");
    await ownModelStream("r1", {}, channel);
    const drive = fake.channelOf(fake.callsOf("own_model_stream")[0]);
    drive.send({ kind: "chunk", text: "Hel" });
    drive.send({ kind: "chunk", text: "lo" });
    expect(got).toEqual([{ kind: "chunk", text: "Hel" }, { kind: "chunk", text: "lo" }]);
  });
});

describe("convertFileSrc", () => {
  it("turns a path into an asset address", () => {
    expect(convertFileSrc("/home/a b/.local/share/dev.zelt.desktop/figures/p#1.png")).toBe(
      "asset://localhost/%2Fhome%2Fa%20b%2F.local%2Fshare%2Fdev.zelt.desktop%2Ffigures%2Fp%231.png",
    );
  });
});
