// The embedded viewer of a stored PDF: its pages as pictures the native reader
// draws ("page:{n}" of render_doc_image), each drawn once it scrolls into
// view, one at a time, in a box 70 % of the window high and at least 400 px
// (or filling its container, where a view gives it the whole space).
// No PDF is parsed in the page, so nothing in a PDF runs here.
import { useEffect, useLayoutEffect, useRef, useState } from "react";

import { docReadUnits, errorText, renderDocImage } from "../../../foundation/native";
import { DOCUMENT_TEXTS } from "../shared/texts";

export const VIEWER_SHARE = 0.7;
export const VIEWER_MIN_PX = 400;
const MAX_RENDER_WIDTH = 2400;
const A4_RATIO = 1.414;

export const viewerHeight = (windowHeight: number): number => Math.max(VIEWER_MIN_PX, Math.round(windowHeight * VIEWER_SHARE));

type PageImage = { state: "drawing" } | { state: "drawn"; src: string } | { state: "failed"; message: string };

interface Rendered {
  data_base64?: string;
  png_base64?: string;
  media_type?: string;
}

/** The page count: the row's, else the native reader's count of the file's units. */
function usePageCount(filePath: string, known: number): number | null {
  const [count, setCount] = useState<number | null>(known > 0 ? known : null);
  useEffect(() => {
    if (known > 0) return void setCount(known);
    let live = true;
    docReadUnits(filePath, 1, 1)
      .then((answer) => {
        const total = (answer as { total_units?: number } | null)?.total_units;
        if (live) setCount(typeof total === "number" && total > 0 ? total : 0);
      })
      .catch(() => live && setCount(0));
    return () => {
      live = false;
    };
  }, [filePath, known]);
  return count;
}

export function PageViewer({ filePath, pageCount, startPage, fill }: { filePath: string; pageCount: number; startPage?: number; fill?: boolean }) {
  const count = usePageCount(filePath, pageCount);
  const box = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(() => viewerHeight(window.innerHeight));
  const [images, setImages] = useState<Record<number, PageImage>>({});
  const wanted = useRef<number[]>([]);
  const drawing = useRef(false);
  const widthRef = useRef(1050);

  useEffect(() => {
    const onResize = () => setHeight(viewerHeight(window.innerHeight));
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  // Pages are drawn one after another, in the order they came into view.
  const drawNext = useRef<() => void>(() => {});
  drawNext.current = () => {
    if (drawing.current) return;
    const page = wanted.current.shift();
    if (page === undefined) return;
    drawing.current = true;
    setImages((now) => ({ ...now, [page]: { state: "drawing" } }));
    renderDocImage(filePath, `page:${page}`, widthRef.current)
      .then((answer) => {
        const a = (answer ?? {}) as Rendered;
        const data = a.data_base64 ?? a.png_base64 ?? "";
        const image: PageImage = data ? { state: "drawn", src: `data:${a.media_type ?? "image/png"};base64,${data}` } : { state: "failed", message: "no picture" };
        setImages((now) => ({ ...now, [page]: image }));
      })
      .catch((e: unknown) => setImages((now) => ({ ...now, [page]: { state: "failed", message: errorText(e) } })))
      .finally(() => {
        drawing.current = false;
        drawNext.current();
      });
  };

  useEffect(() => {
    const root = box.current;
    if (!root || !count) return;
    widthRef.current = Math.min(MAX_RENDER_WIDTH, Math.max(400, Math.round((root.clientWidth - 32) * (window.devicePixelRatio || 1))));
    if (typeof IntersectionObserver === "undefined") return;
    const seen = new Set<number>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const e of entries) {
          const page = Number((e.target as HTMLElement).dataset.page);
          if (!e.isIntersecting || seen.has(page)) continue;
          seen.add(page);
          wanted.current.push(page);
        }
        drawNext.current();
      },
      { root, rootMargin: "200px 0px" },
    );
    root.querySelectorAll<HTMLElement>("[data-page]").forEach((el) => observer.observe(el));
    return () => observer.disconnect();
  }, [count, filePath]);

  useLayoutEffect(() => {
    if (!count || !startPage) return;
    const target = box.current?.querySelector<HTMLElement>(`[data-page="${Math.min(startPage, count)}"]`);
    if (target && box.current) box.current.scrollTop = target.offsetTop - 8;
  }, [count, startPage]);

  return (
    <div className={fill ? "page-viewer fill" : "page-viewer"} ref={box} style={fill ? undefined : { height }} aria-label="Document preview">
      {count === null && <p className="page-viewer-note">{DOCUMENT_TEXTS.pageLoading(1)}</p>}
      {count === 0 && <p className="page-viewer-note">{DOCUMENT_TEXTS.noPages}</p>}
      {count !== null &&
        Array.from({ length: count }, (_, i) => i + 1).map((n) => {
          const image = images[n];
          return (
            <figure key={n} className={`page-sheet${n === startPage ? " target" : ""}`} data-page={n}>
              {image?.state === "drawn" ? (
                <img src={image.src} alt={DOCUMENT_TEXTS.page(n)} />
              ) : (
                <div className="page-placeholder" style={{ aspectRatio: `1 / ${A4_RATIO}` }}>
                  {image?.state === "failed" ? (
                    <span className="failed">{DOCUMENT_TEXTS.pageFailed(n, image.message)}</span>
                  ) : (
                    <span className="muted">{DOCUMENT_TEXTS.pageLoading(n)}</span>
                  )}
                </div>
              )}
              <figcaption>{n}</figcaption>
            </figure>
          );
        })}
    </div>
  );
}
