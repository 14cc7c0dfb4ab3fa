// The embedded viewer of a stored PDF: its pages as pictures the native reader
// draws ("page:{n}" of render_doc_image), each drawn once it scrolls into
// view, one at a time, in a box 70 % of the window high and at least 400 px
// (or filling its container, where a view gives it the whole space). Only
// the pages near what is shown keep their pictures (`pagesKept`): a page
// scrolled far past lets its picture go and keeps its height, and is drawn
// again when it comes back. No PDF is parsed in the page, so nothing in a PDF
// runs here.
import { useEffect, useLayoutEffect, useRef, useState } from "react";

import { docReadUnits, errorText, renderDocImage } from "../../../foundation/native";
import { DOCUMENT_TEXTS } from "../shared/texts";
import { nextPageToDraw, pagesToRelease } from "./pagesKept";

export const VIEWER_SHARE = 0.7;
export const VIEWER_MIN_PX = 400;
const MAX_RENDER_WIDTH = 2400;
const A4_RATIO = 1.414;

export const viewerHeight = (windowHeight: number): number => Math.max(VIEWER_MIN_PX, Math.round(windowHeight * VIEWER_SHARE));

type PageImage = { state: "drawing" } | { state: "drawn"; src: string } | { state: "failed"; message: string };
type PageImages = Record<number, PageImage>;

/** The picture as an address of its own, which is given back (and its bytes freed) when the page lets it go. */
function pictureAddress(base64: string, mediaType: string): string {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  return URL.createObjectURL(new Blob([bytes], { type: mediaType }));
}

const drawnPages = (images: PageImages): number[] =>
  Object.entries(images)
    .filter(([, image]) => image.state === "drawn")
    .map(([page]) => Number(page));

/**
 * The images without the pages' pictures that are far from those near the
 * view. Each picture's element lets go of it at once: the element itself
 * goes only when the page's script collects it, and would hold the decoded
 * picture until then.
 */
function withoutFarPictures(images: PageImages, near: ReadonlySet<number>, root: HTMLElement | null): PageImages {
  const far = pagesToRelease(drawnPages(images), near);
  if (far.length === 0) return images;
  const next = { ...images };
  for (const page of far) {
    const image = next[page];
    if (image.state === "drawn") {
      root?.querySelector(`[data-page="${page}"] img`)?.removeAttribute("src");
      URL.revokeObjectURL(image.src);
    }
    delete next[page];
  }
  return next;
}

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
  const [images, setImages] = useState<PageImages>({});
  const shown = useRef<PageImages>({});
  shown.current = images;
  // The pages within reach of the view, the pages asked for in the order they came near, and each drawn page's shape.
  const near = useRef(new Set<number>());
  const asked = useRef<number[]>([]);
  const shapes = useRef(new Map<number, number>());
  const drawing = useRef(false);
  const widthRef = useRef(1050);

  useEffect(() => {
    const onResize = () => setHeight(viewerHeight(window.innerHeight));
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);

  // Every picture still held is given back when the viewer goes or shows another file.
  useEffect(
    () => () => {
      for (const page of drawnPages(shown.current)) URL.revokeObjectURL((shown.current[page] as { src: string }).src);
      shown.current = {};
      setImages({});
      near.current.clear();
      asked.current = [];
    },
    [filePath],
  );

  // Pages are drawn one after another, in the order they came into view.
  const drawNext = useRef<() => void>(() => {});
  drawNext.current = () => {
    if (drawing.current) return;
    const page = nextPageToDraw(asked.current, near.current, (p) => shown.current[p] !== undefined);
    if (page === undefined) return;
    drawing.current = true;
    setImages((now) => ({ ...now, [page]: { state: "drawing" } }));
    const settle = (image: PageImage | null) =>
      setImages((now) => {
        const next = { ...now };
        if (image) next[page] = image;
        else delete next[page];
        return next;
      });
    renderDocImage(filePath, `page:${page}`, widthRef.current)
      .then((answer) => {
        const a = (answer ?? {}) as Rendered;
        const data = a.data_base64 ?? a.png_base64 ?? "";
        // A page scrolled away from while it was drawn is not kept.
        if (!near.current.has(page)) return settle(null);
        settle(data ? { state: "drawn", src: pictureAddress(data, a.media_type ?? "image/png") } : { state: "failed", message: "no picture" });
      })
      .catch((e: unknown) => settle({ state: "failed", message: errorText(e) }))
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
    const observer = new IntersectionObserver(
      (entries) => {
        for (const e of entries) {
          const page = Number((e.target as HTMLElement).dataset.page);
          if (!e.isIntersecting) {
            near.current.delete(page);
            continue;
          }
          if (near.current.has(page)) continue;
          near.current.add(page);
          asked.current.push(page);
        }
        setImages((now) => withoutFarPictures(now, near.current, box.current));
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
                <img
                  src={image.src}
                  alt={DOCUMENT_TEXTS.page(n)}
                  onLoad={(e) => e.currentTarget.naturalWidth > 0 && shapes.current.set(n, e.currentTarget.naturalHeight / e.currentTarget.naturalWidth)}
                />
              ) : (
                // A page that let its picture go keeps the picture's height, so the pages below stay where they were.
                <div className="page-placeholder" style={{ aspectRatio: `1 / ${shapes.current.get(n) ?? A4_RATIO}` }}>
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
