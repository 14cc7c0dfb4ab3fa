// The measuring script put into every check page. It records errors from the
// start, waits for the page and its formulas to settle, measures, and posts
// the report to the host page. Its source goes into the page on one line, so
// it has no line comments and ends every statement with a semicolon.
import { contrastMinimum, contrastRatio } from "./contrastRatio";

export const HOUSE_TEXT = ["--fg", "--fg2", "--fg3", "--c0", "--c1", "--c2", "--c3", "--cgrey"];
export const HOUSE_BG = ["--bg", "--panel", "--panel-2"];
export const CONTRAST_ELEMENT_LIMIT = 3000;

const SOURCE = String.raw`(function () {
  "use strict";
  var TOKEN = __TOKEN__;
  var errors = [];
  var HOUSE_TEXT = __HOUSE_TEXT__;
  var HOUSE_BG = __HOUSE_BG__;
  function add(message) {
    if (errors.length < 20) errors.push(String(message).slice(0, 300));
  }
  window.addEventListener("error", function (event) {
    var target = event.target;
    if (target && target !== window && target.tagName && (target.src || target.href)) {
      add("could not load " + String(target.tagName).toLowerCase() + " " + (target.src || target.href));
      return;
    }
    var message = event.message || "script error";
    if (event.lineno) message += " (line " + event.lineno + ")";
    add(message);
  }, true);
  window.addEventListener("unhandledrejection", function (event) {
    var reason = event.reason;
    add("unhandled rejection: " + (reason && reason.message ? reason.message : reason));
  });
  var previousError = console.error;
  console.error = function () {
    var args = Array.prototype.slice.call(arguments);
    add(args.map(function (a) { return String(a); }).join(" "));
    return previousError.apply(console, args);
  };
  var contrastRatio = __CONTRAST_RATIO__;
  var contrastMinimum = __CONTRAST_MINIMUM__;
  function skip(element) {
    for (var e = element; e; e = e.parentElement) {
      var tag = e.tagName;
      if (tag === "SCRIPT" || tag === "STYLE" || tag === "NOSCRIPT" || tag === "svg" || tag === "SVG" || tag === "MJX-CONTAINER") return true;
    }
    return false;
  }
  function ownText(element) {
    var text = "";
    for (var n = element.firstChild; n; n = n.nextSibling) if (n.nodeType === 3) text += n.nodeValue;
    return text.replace(/\s+/g, " ").trim();
  }
  function isTransparent(colour) {
    return !colour || colour === "transparent" || /^rgba\(\s*0\s*,\s*0\s*,\s*0\s*,\s*0\s*\)$/.test(colour);
  }
  function canvas(theme) {
    var root = getComputedStyle(document.documentElement).backgroundColor;
    if (!isTransparent(root)) return root;
    var body = document.body ? getComputedStyle(document.body).backgroundColor : "";
    if (!isTransparent(body)) return body;
    return theme === "dark" ? "rgb(18, 18, 18)" : "rgb(255, 255, 255)";
  }
  function alphaOf(colour) {
    var m = /^rgba?\(([^)]*)\)$/.exec(colour || "");
    if (!m) return -1;
    var parts = m[1].split(/[\s,\/]+/).filter(function (p) { return p !== ""; });
    if (parts.length < 3) return -1;
    if (parts.length < 4) return 1;
    return parts[3].slice(-1) === "%" ? parseFloat(parts[3]) / 100 : parseFloat(parts[3]);
  }
  function bgOf(element, theme) {
    for (var e = element; e && e !== document.documentElement; e = e.parentElement) {
      var colour = getComputedStyle(e).backgroundColor;
      if (alphaOf(colour) >= 0.5) return colour;
    }
    return canvas(theme);
  }
  function palette(names) {
    if (!getComputedStyle(document.documentElement).getPropertyValue("--fg3").trim() || !document.body) return [];
    var span = document.createElement("span");
    span.style.display = "none";
    document.body.appendChild(span);
    var colours = names.map(function (name) {
      span.style.color = "";
      span.style.color = "var(" + name + ")";
      return getComputedStyle(span).color;
    });
    span.remove();
    return colours;
  }
  function still() {
    if (document.getElementById("zelt-check-still")) return;
    var style = document.createElement("style");
    style.id = "zelt-check-still";
    style.textContent = "*,*::before,*::after{transition:none!important;animation:none!important}";
    (document.head || document.documentElement).appendChild(style);
  }
  function contrast(theme) {
    still();
    var root = document.documentElement;
    root.setAttribute("data-theme", theme);
    root.style.colorScheme = theme;
    void root.offsetHeight;
    var houseText = palette(HOUSE_TEXT);
    var houseBg = palette(HOUSE_BG);
    var below = 0, samples = [], counted = 0;
    var all = document.body ? document.body.getElementsByTagName("*") : [];
    for (var i = 0; i < all.length && counted < __LIMIT__; i++) {
      var element = all[i];
      var text = ownText(element);
      if (!text || skip(element)) continue;
      var box = element.getBoundingClientRect();
      if (!box.width || !box.height) continue;
      counted++;
      var style = getComputedStyle(element);
      if (style.visibility === "hidden" || style.opacity === "0") continue;
      var bg = bgOf(element, theme);
      var fg = style.color;
      if (houseText.indexOf(fg) >= 0 && houseBg.indexOf(bg) >= 0) continue;
      var ratio = contrastRatio(fg, bg);
      if (ratio === undefined || ratio === null) continue;
      if (ratio < contrastMinimum(parseFloat(style.fontSize) || 0, parseInt(style.fontWeight, 10) || 400)) {
        below++;
        if (samples.length < 6) samples.push({ text: text.slice(0, 60), ratio: Math.round(ratio * 10) / 10, fg: fg, bg: bg });
      }
    }
    return { below: below, samples: samples };
  }
  function contained(element) {
    for (var e = element.parentElement; e && e !== document.body && e !== document.documentElement; e = e.parentElement) {
      var o = getComputedStyle(e).overflowX;
      if (o === "auto" || o === "scroll" || o === "hidden" || o === "clip") return true;
    }
    return false;
  }
  function overflow() {
    var root = document.documentElement, body = document.body;
    var vw = root.clientWidth;
    if (Math.max(root.scrollWidth, body ? body.scrollWidth : 0) <= vw + 1) return { pageWidth: vw, wider: [] };
    var wider = [], taken = [];
    var all = body ? body.getElementsByTagName("*") : [];
    for (var i = 0; i < all.length; i++) {
      var element = all[i];
      if (element.parentElement && skip(element.parentElement)) continue;
      if (element.tagName === "SCRIPT" || element.tagName === "STYLE") continue;
      var box = element.getBoundingClientRect();
      if (!box.width || box.right <= vw + 1) continue;
      if (contained(element)) continue;
      var inside = false;
      for (var k = 0; k < taken.length && !inside; k++) inside = taken[k].contains(element);
      if (inside) continue;
      taken.push(element);
      if (wider.length < 6) {
        var cls = typeof element.className === "string" ? element.className : "";
        wider.push({ element: "<" + element.tagName.toLowerCase() + (cls ? " class=\"" + cls.slice(0, 40) + "\"" : "") + ">", width: Math.round(box.right) });
      }
    }
    return { pageWidth: Math.max(root.scrollWidth, vw), wider: wider };
  }
  function maths() {
    var rendered = document.getElementsByTagName("mjx-container").length;
    var failures = [];
    var broken = Array.prototype.slice.call(document.querySelectorAll("mjx-merror, [data-mml-node=\"merror\"]"));
    broken.forEach(function (e) {
      if (failures.length < 6) failures.push(String(e.getAttribute("data-mjx-error") || e.getAttribute("title") || e.textContent || "").slice(0, 160));
    });
    var undefinedCommands = Array.prototype.slice.call(document.querySelectorAll("mjx-assistive-mml mtext[mathcolor=\"red\"]"));
    if (!undefinedCommands.length) undefinedCommands = Array.prototype.slice.call(document.querySelectorAll("[data-mml-node=\"mtext\"][fill=\"red\"]"));
    undefinedCommands.forEach(function (e) {
      if (failures.length < 6) failures.push("undefined command " + String(e.textContent || "").slice(0, 60));
    });
    var raw = 0;
    if (document.body) {
      var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (var node = walker.nextNode(); node; node = walker.nextNode()) {
        var parent = node.parentElement;
        if (!parent || skip(parent) || parent.closest("code, pre, textarea")) continue;
        var t = node.nodeValue || "";
        raw += t.split("$$").length - 1 + t.split("\\(").length - 1 + t.split("\\[").length - 1;
        var single = t.split("$$").join(" ").match(/\$[^$\n]*(?:\\[A-Za-z]+|\^|_)[^$\n]*\$/g);
        if (single) raw += single.length;
      }
    }
    return { rendered: rendered, failed: broken.length + undefinedCommands.length, failures: failures, rawTexLeft: raw };
  }
  function report() {
    var result = {
      finished: true,
      width: document.documentElement.clientWidth,
      scriptErrors: errors.slice(),
      maths: maths(),
      overflow: overflow(),
      contrast: { light: contrast("light"), dark: contrast("dark") }
    };
    window.parent.postMessage({ t: TOKEN, r: JSON.stringify(result) }, "*");
  }
  function settle() {
    var go = function () { setTimeout(report, 300); };
    var startup = function () {
      var m = window.MathJax;
      return m && m.startup && m.startup.promise && typeof m.startup.promise.then === "function" ? m.startup.promise : null;
    };
    if (startup()) { startup().then(go, go); return; }
    if (!window.MathJax) { go(); return; }
    var looks = 0;
    var timer = setInterval(function () {
      looks++;
      var promise = startup();
      if (promise) { clearInterval(timer); promise.then(go, go); return; }
      if (looks >= 60) { clearInterval(timer); go(); }
    }, 200);
  }
  if (document.readyState === "complete") settle(); else window.addEventListener("load", settle);
})();`;

/** The measuring script's source for a check with this token. */
export function collector(token: string): string {
  const json = (v: unknown) => JSON.stringify(v).replace(/</g, "\\u003c");
  return SOURCE.replace("__TOKEN__", () => json(token))
    .replace("__HOUSE_TEXT__", () => json(HOUSE_TEXT))
    .replace("__HOUSE_BG__", () => json(HOUSE_BG))
    .replace("__LIMIT__", () => String(CONTRAST_ELEMENT_LIMIT))
    .replace("__CONTRAST_RATIO__", () => `(${contrastRatio.toString()})`)
    .replace("__CONTRAST_MINIMUM__", () => `(${contrastMinimum.toString()})`);
}
