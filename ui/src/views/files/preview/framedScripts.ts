// What is appended to a previewed page: a script that follows the window's
// theme and hands link clicks to the window, thin scroll bars in the window's
// colours, and a script that sends the zoom keys to the window. The page runs
// in a sandboxed frame, so the window hears it only by posted messages.
import { FRAME_MESSAGES } from "../../../foundation/shell/page/pageEvents";

export interface FrameColours {
  dark: boolean;
  /** The window's border colour, else "#3a3a3a". */
  border?: string;
  /** The window's muted text colour, else "#8a8a8a". */
  muted?: string;
}

const FALLBACK_BORDER = "#3a3a3a";
const FALLBACK_MUTED = "#8a8a8a";

/** A CSS colour safe to put into a style element: a colour's own characters only. */
const cssColour = (value: string | undefined, fallback: string) => {
  const v = (value ?? "").trim();
  return v !== "" && /^[#a-zA-Z0-9(),.%\s-]+$/.test(v) ? v : fallback;
};

/** The window's current theme and colours, read from its root element. */
export function windowColours(): FrameColours {
  const root = document.documentElement;
  const style = getComputedStyle(root);
  return {
    dark: root.classList.contains("dark"),
    border: style.getPropertyValue("--border"),
    muted: style.getPropertyValue("--muted"),
  };
}

// Runs in the page. Links: "" and "#" do nothing, "#name" scrolls to its
// element, web, mail and telephone addresses and addresses without a scheme go
// to the window; in those cases the frame itself never navigates.
function themeAndLinkScript(dark: boolean): string {
  return `<script>(function () {
  var root = document.documentElement;
  function setTheme(dark) {
    root.setAttribute("data-theme", dark ? "dark" : "light");
    root.style.colorScheme = dark ? "dark" : "light";
  }
  setTheme(${dark ? "true" : "false"});
  window.addEventListener("message", function (e) {
    var d = e.data;
    if (e.source !== window.parent || !d || d.type !== ${JSON.stringify(FRAME_MESSAGES.theme)}) return;
    setTheme(!!d.dark);
  });
  function post(type, href) { window.parent.postMessage({ type: type, href: href }, "*"); }
  document.addEventListener("click", function (e) {
    if (e.defaultPrevented || e.button !== 0) return;
    var a = e.target && e.target.closest ? e.target.closest("a[href]") : null;
    if (!a) return;
    var href = (a.getAttribute("href") || "").trim();
    if (href === "" || href === "#") { e.preventDefault(); return; }
    if (href.charAt(0) === "#") {
      e.preventDefault();
      var name = href.slice(1), id = name;
      try { id = decodeURIComponent(name); } catch (x) {}
      var target = document.getElementById(id) || document.getElementsByName(id)[0];
      if (target) target.scrollIntoView();
      try { history.replaceState(null, "", href); } catch (x) { location.hash = name; }
      return;
    }
    if (/^(https?:|mailto:|tel:)/i.test(href)) { e.preventDefault(); post(${JSON.stringify(FRAME_MESSAGES.openLink)}, href); return; }
    if (!/^[a-z][a-z0-9+.-]*:/i.test(href)) { e.preventDefault(); post(${JSON.stringify(FRAME_MESSAGES.openPath)}, href); }
  });
})();</script>`;
}

function scrollBarStyle(colours: FrameColours): string {
  const thumb = cssColour(colours.border, FALLBACK_BORDER);
  const hover = cssColour(colours.muted, FALLBACK_MUTED);
  return `<style>
html { color-scheme: ${colours.dark ? "dark" : "light"}; }
::-webkit-scrollbar { width: 4px; height: 4px; }
::-webkit-scrollbar-track { background: transparent; }
::-webkit-scrollbar-thumb { background: ${thumb}; border-radius: 2px; }
::-webkit-scrollbar-thumb:hover { background: ${hover}; }
</style>`;
}

// The zoom keys ({cmd} with "=", "+", "-" or "0") zoom the window, not the page.
const zoomKeyScript = `<script>(function () {
  var mac = /mac/i.test(navigator.platform);
  document.addEventListener("keydown", function (e) {
    if (!(mac ? e.metaKey : e.ctrlKey) || e.altKey) return;
    if (["=", "+", "-", "0"].indexOf(e.key) < 0) return;
    e.preventDefault();
    window.parent.postMessage({ type: ${JSON.stringify(FRAME_MESSAGES.zoom)}, key: e.key }, "*");
  }, true);
})();</script>`;

/** The three pieces, in order, appended at the end of the page. */
export function framedPageEnding(colours: FrameColours): string {
  return themeAndLinkScript(colours.dark) + scrollBarStyle(colours) + zoomKeyScript;
}
