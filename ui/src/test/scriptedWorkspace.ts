// A workspace on the fake bridge that behaves as the native side does: a
// tree of folders and files in memory answering the workspace commands (with
// the space id in front of every path), file hashes by content, and the
// versions of files. Tests make any command fail, or hold the reads of the
// files (or the listings of the folders) they name until they let them go.
import { createHash } from "node:crypto";

import type { FakeBridge } from "../foundation/native/fakeBridge";
import { ME } from "./fixtures";
import { resetWorkspaceClient, WORKSPACE_ROOT } from "./workspace";

type Content = string | Uint8Array;

export interface ScriptedVersion {
  id: string;
  time: string;
  content: string;
}

interface Held {
  release: () => void;
}

const MODIFIED = "2026-05-04T10:00:00Z";
const encoder = new TextEncoder();
const bytesOf = (content: Content) => (typeof content === "string" ? encoder.encode(content) : content);

export class ScriptedWorkspace {
  readonly files = new Map<string, Content>();
  readonly folders = new Set<string>();
  readonly versions = new Map<string, ScriptedVersion[]>();
  /** Commands that fail with the given text. */
  readonly failing = new Map<string, string>();
  /** How many `ws_read`s are under way (held ones included), and the most at once. */
  readingNow = 0;
  mostAtOnce = 0;
  private holding = new Map<"ws_read" | "ws_list", (path: string) => boolean>();
  private held: Held[] = [];

  constructor(
    readonly bridge: FakeBridge,
    readonly space: string = ME,
  ) {
    resetWorkspaceClient();
    this.install();
  }

  /** Puts files (and the folders above them); a path ending in "/" is a folder. */
  put(entries: Record<string, Content>): this {
    for (const [path, content] of Object.entries(entries)) {
      if (path.endsWith("/")) this.addFolder(path.slice(0, -1));
      else this.write(path, content);
    }
    return this;
  }

  /** Holds every `ws_read` whose path passes, until `releaseAll`. */
  holdReads(which: (path: string) => boolean = () => true): void {
    this.holding.set("ws_read", which);
  }

  /** Holds every `ws_list` whose folder passes ("" for the top), until `releaseAll`. */
  holdListings(which: (folder: string) => boolean = () => true): void {
    this.holding.set("ws_list", which);
  }

  releaseAll(): void {
    this.holding.clear();
    for (const h of this.held.splice(0)) h.release();
  }

  private async waitIfHeld(cmd: "ws_read" | "ws_list", path: string): Promise<void> {
    if (this.holding.get(cmd)?.(path)) await new Promise<void>((release) => this.held.push({ release }));
  }

  get heldCount(): number {
    return this.held.length;
  }

  text(path: string): string | undefined {
    const content = this.files.get(path);
    return typeof content === "string" ? content : content === undefined ? undefined : new TextDecoder().decode(content);
  }

  /** The relative paths of every file and folder, sorted. */
  paths(): string[] {
    return [...this.folders, ...this.files.keys()].sort();
  }

  private addFolder(path: string): void {
    const segments = path.split("/");
    for (let i = 1; i <= segments.length; i++) this.folders.add(segments.slice(0, i).join("/"));
  }

  private write(path: string, content: Content): void {
    const cut = path.lastIndexOf("/");
    if (cut > 0) this.addFolder(path.slice(0, cut));
    this.files.set(path, content);
  }

  private relative(native: string): string {
    if (native === this.space) return "";
    if (!native.startsWith(`${this.space}/`)) throw `Access denied: ${native}`;
    return native.slice(this.space.length + 1);
  }

  private entry(path: string) {
    const isDir = this.folders.has(path);
    const size = isDir ? 4096 : bytesOf(this.files.get(path)!).length;
    return { name: path.slice(path.lastIndexOf("/") + 1), path: `${this.space}/${path}`, is_dir: isDir, size, modified_at: MODIFIED };
  }

  /** Folders first, then by name, as the native listing orders them. */
  private sorted(paths: string[]) {
    const entries = paths.map((p) => this.entry(p));
    return entries.sort((a, b) => (a.is_dir !== b.is_dir ? (a.is_dir ? -1 : 1) : a.name.localeCompare(b.name)));
  }

  private children(folder: string): string[] {
    const prefix = folder === "" ? "" : `${folder}/`;
    return this.paths().filter((p) => p.startsWith(prefix) && p !== folder && !p.slice(prefix.length).includes("/"));
  }

  private check(cmd: string): void {
    const failure = this.failing.get(cmd);
    if (failure !== undefined) throw failure;
  }

  private async read(native: string) {
    this.check("ws_read");
    const path = this.relative(native);
    this.readingNow += 1;
    this.mostAtOnce = Math.max(this.mostAtOnce, this.readingNow);
    try {
      await this.waitIfHeld("ws_read", path);
      const content = this.files.get(path);
      if (content === undefined) throw `File not found: ${native}`;
      if (typeof content !== "string") throw "Failed to read file: stream did not contain valid UTF-8";
      return { content, size: bytesOf(content).length, modified_at: MODIFIED };
    } finally {
      this.readingNow -= 1;
    }
  }

  private install(): void {
    type Args<T> = { args: T };
    this.bridge
      .on("ws_mkdir", ({ args }: Args<{ path: string }>) => {
        this.check("ws_mkdir");
        const path = this.relative(args.path);
        if (path !== "") this.addFolder(path);
        return null;
      })
      .on("ws_list", async ({ args }: Args<{ path: string }>) => {
        this.check("ws_list");
        const folder = this.relative(args.path);
        await this.waitIfHeld("ws_list", folder);
        if (folder !== "" && !this.folders.has(folder)) throw `Not a folder: ${args.path}`;
        return { root: WORKSPACE_ROOT, entries: this.sorted(this.children(folder)) };
      })
      .on("ws_read", ({ args }: Args<{ path: string }>) => this.read(args.path))
      .on("ws_write", ({ args }: Args<{ path: string; content: string; reason?: string }>) => {
        this.check("ws_write");
        const path = this.relative(args.path);
        const before = this.files.get(path);
        if (typeof before === "string" && before !== args.content) {
          const kept = this.versions.get(path) ?? [];
          this.versions.set(path, [{ id: `v${kept.length + 1}`, time: MODIFIED, content: before }, ...kept]);
        }
        this.write(path, args.content);
        return null;
      })
      .on("ws_write_binary", ({ args }: Args<{ path: string; data: number[] }>) => {
        this.check("ws_write_binary");
        this.write(this.relative(args.path), Uint8Array.from(args.data));
        return null;
      })
      .on("ws_read_binary", ({ args }: Args<{ path: string }>) => {
        const content = this.files.get(this.relative(args.path));
        if (content === undefined) throw `File not found: ${args.path}`;
        const data = bytesOf(content);
        return { data: Array.from(data), mime_type: "application/octet-stream", size: data.length };
      })
      .on("ws_delete", ({ args }: Args<{ path: string }>) => {
        this.check("ws_delete");
        const path = this.relative(args.path);
        for (const p of this.paths()) if (p === path || p.startsWith(`${path}/`)) this.files.delete(p) || this.folders.delete(p);
        return null;
      })
      .on("ws_rename", ({ args }: Args<{ from: string; to: string }>) => {
        this.check("ws_rename");
        const from = this.relative(args.from);
        const to = this.relative(args.to);
        if (this.files.has(to) || this.folders.has(to)) throw `Already exists: ${args.to}`;
        for (const p of this.paths()) {
          if (p !== from && !p.startsWith(`${from}/`)) continue;
          const moved = to + p.slice(from.length);
          if (this.folders.delete(p)) this.addFolder(moved);
          else {
            this.write(moved, this.files.get(p)!);
            this.files.delete(p);
          }
        }
        return null;
      })
      .on("ws_search", ({ args }: Args<{ query: string }>) => {
        this.check("ws_search");
        const query = args.query.toLowerCase();
        return this.sorted(this.paths().filter((p) => p.slice(p.lastIndexOf("/") + 1).toLowerCase().includes(query)));
      })
      .on("file_hash", ({ args }: Args<{ path: string }>) => {
        const prefix = `${WORKSPACE_ROOT}/${this.space}/`;
        const content = args.path.startsWith(prefix) ? this.files.get(args.path.slice(prefix.length)) : undefined;
        if (content === undefined) throw `File not found: ${args.path}`;
        return { sha256: createHash("sha256").update(bytesOf(content)).digest("hex") };
      })
      .on("versions_list", ({ args }: Args<{ path: string }>) => {
        this.check("versions_list");
        return (this.versions.get(args.path) ?? []).map((v) => ({ source: "local", id: v.id, who: "me", time: v.time, size: v.content.length }));
      })
      .on("versions_content", ({ args }: Args<{ path: string; id: string }>) => {
        const version = (this.versions.get(args.path) ?? []).find((v) => v.id === args.id);
        if (!version) throw `No such version: ${args.id}`;
        return version.content;
      })
      .on("workspace_index_update", () => ({ files: 0, chunks: 0, removed: 0 }));
  }
}

/** The SHA-256 the scripted workspace answers for the content. */
export const contentHash = (content: Content) => createHash("sha256").update(bytesOf(content)).digest("hex");
