// An HTML page shown live: its preview file in a frame sandboxed to scripts
// alone (no same-origin access, no forms, no pop-ups). The frame talks to the
// window only by posted messages, and only its own frame's messages are taken.
import { useEffect, useRef, useState } from "react";

import { errorText, openAddress } from "../../../foundation/native";
import { FRAME_MESSAGES } from "../../../foundation/shell/page/pageEvents";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { workspaceAbsolutePath } from "../../../foundation/workspace";
import { openWorkspaceTab } from "../../../markdown/links/openWorkspaceTab";
import { PAGE_TEXTS as T } from "../page/pageTexts";
import { windowColours } from "./framedScripts";
import { previewLinkPath } from "./previewLinks";
import { previewPage } from "./previewPage";
import { writePreviewFile } from "./previewFile";

export const PREVIEW_WRITE_FAILED = "[ws] html preview write failed";
export const OPEN_LINK_FAILED = "[ws] open link failed";
const OPENABLE = /^(https?:|mailto:|tel:)/i;

type Shown = { state: "preparing" } | { state: "ready"; src: string } | { state: "failed"; message: string };

const isDark = () => document.documentElement.classList.contains("dark");

/** The frame's messages: links go to the system, workspace paths to their tabs. */
function takeMessage(pagePath: string, data: unknown): void {
  if (!data || typeof data !== "object") return;
  const { type, href } = data as { type?: unknown; href?: unknown };
  if (typeof href !== "string") return;
  if (type === FRAME_MESSAGES.openLink) {
    if (!OPENABLE.test(href.trim())) return;
    openAddress(href).catch((e: unknown) => console.warn(OPEN_LINK_FAILED, errorText(e)));
  } else if (type === FRAME_MESSAGES.openPath) {
    const path = previewLinkPath(pagePath, href);
    if (path !== null) openWorkspaceTab(path);
  }
}

export function HtmlPreview({ path, text }: { path: string; text: string }) {
  const space = useSpaceStore((s) => s.orgId);
  const frame = useRef<HTMLIFrameElement>(null);
  const [shown, setShown] = useState<Shown>({ state: "preparing" });

  useEffect(() => {
    let live = true;
    (async () => {
      const absolute = await workspaceAbsolutePath(space ?? "", path);
      const page = await previewPage({ text, absolute, colours: windowColours() });
      try {
        const src = await writePreviewFile(path, page);
        if (live) setShown({ state: "ready", src });
      } catch (e) {
        console.warn(PREVIEW_WRITE_FAILED, errorText(e));
        if (live) setShown({ state: "failed", message: errorText(e) });
      }
    })().catch((e: unknown) => live && setShown({ state: "failed", message: errorText(e) }));
    return () => {
      live = false;
    };
  }, [space, path, text]);

  // Only this view's own frame is heard.
  useEffect(() => {
    const onMessage = (e: MessageEvent) => {
      const own = frame.current?.contentWindow;
      if (!own || e.source !== own) return;
      takeMessage(path, e.data);
    };
    window.addEventListener("message", onMessage);
    return () => window.removeEventListener("message", onMessage);
  }, [path]);

  // The frame follows the window's theme.
  useEffect(() => {
    const tell = () => frame.current?.contentWindow?.postMessage({ type: FRAME_MESSAGES.theme, dark: isDark() }, "*");
    const observer = new MutationObserver(tell);
    observer.observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
    return () => observer.disconnect();
  }, []);

  const focus = () => frame.current?.focus();
  const onLoad = () => {
    focus();
    frame.current?.contentWindow?.postMessage({ type: FRAME_MESSAGES.theme, dark: isDark() }, "*");
  };

  if (shown.state === "preparing") return <p className="page-view-note muted">{T.loading}</p>;
  if (shown.state === "failed") return <p className="page-view-note failed">{T.previewFailed(shown.message)}</p>;
  return (
    <iframe
      ref={frame}
      className="page-preview-frame"
      title={T.previewTitle(path)}
      sandbox="allow-scripts"
      src={shown.src}
      onLoad={onLoad}
      onPointerEnter={focus}
    />
  );
}
