// One diagram of rendered text. It renders once it comes within 200 px of the
// view, again 250 ms after its source stops changing and after a theme
// change; until then it holds the diagram's room so the text does not jump.
import { useEffect, useRef, useState } from "react";

import { loadMermaid, nextRenderId, onDiagramThemeChange } from "./mermaidRuntime";
import { queueRender } from "./renderQueue";

const NEAR_VIEW = "200px";
const SOURCE_SETTLE_MS = 250;

type Phase = { kind: "waiting" } | { kind: "rendering" } | { kind: "done"; svg: string } | { kind: "failed"; message: string };

export const reservedHeight = (source: string) => Math.max(80, Math.min(source.split("\n").length * 18, 400));

function failureText(error: unknown): string {
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : (error as { message?: unknown })?.message;
  return typeof message === "string" && message.trim() ? message : "Failed to render diagram";
}

function useSettled(value: string, ms: number): string {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    if (value === settled) return;
    const timer = setTimeout(() => setSettled(value), ms);
    return () => clearTimeout(timer);
  }, [value, settled, ms]);
  return settled;
}

function useNearView(box: React.RefObject<HTMLElement | null>): boolean {
  const [near, setNear] = useState(false);
  useEffect(() => {
    const el = box.current;
    if (!el || near) return;
    if (typeof IntersectionObserver === "undefined") {
      setNear(true);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (!entries.some((e) => e.isIntersecting)) return;
        setNear(true);
        observer.disconnect();
      },
      { rootMargin: NEAR_VIEW },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, [box, near]);
  return near;
}

export function MermaidDiagram({ source: written }: { source: string }) {
  const box = useRef<HTMLDivElement>(null);
  const source = useSettled(written, SOURCE_SETTLE_MS);
  const near = useNearView(box);
  const [theme, setTheme] = useState(0);
  const [phase, setPhase] = useState<Phase>({ kind: "waiting" });
  const generation = useRef(0);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    const stop = onDiagramThemeChange(() => setTheme((n) => n + 1));
    return () => {
      mounted.current = false;
      stop();
    };
  }, []);

  useEffect(() => {
    if (!near) return;
    const mine = ++generation.current;
    const current = () => mounted.current && generation.current === mine;
    setPhase({ kind: "rendering" });
    void queueRender(async () => {
      if (!current()) return;
      const id = nextRenderId();
      try {
        const mermaid = await loadMermaid();
        const { svg } = await mermaid.render(id, source);
        // The sanitiser comes with the diagram renderer, not with the window's start.
        const { sanitizeSvg } = await import("./sanitizeSvg");
        if (current()) setPhase({ kind: "done", svg: sanitizeSvg(svg) });
      } catch (error) {
        document.getElementById(`d${id}`)?.remove();
        if (current()) setPhase({ kind: "failed", message: failureText(error) });
      }
    });
  }, [near, source, theme]);

  if (phase.kind === "done")
    return <div ref={box} className="md-diagram" dangerouslySetInnerHTML={{ __html: phase.svg }} />;
  if (phase.kind === "failed")
    return (
      <div ref={box} className="md-diagram md-diagram-failed" role="alert">
        <div className="md-diagram-error-title">Diagram error</div>
        <div className="md-diagram-error-message">{phase.message}</div>
        <details>
          <summary>Source</summary>
          <pre>{source}</pre>
        </details>
      </div>
    );
  return (
    <div ref={box} className="md-diagram md-diagram-pending" style={{ height: reservedHeight(source) }}>
      {phase.kind === "rendering" ? (
        <>
          <span className="md-spinner" aria-hidden="true" />
          Rendering diagram...
        </>
      ) : (
        "Diagram"
      )}
    </div>
  );
}
