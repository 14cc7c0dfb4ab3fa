// The embedded viewer of a stored PDF: its pages as pictures the native reader
// draws ("page:{n}" of render_doc_image), each drawn once it scrolls into
// view, one at a time, in a box 70 % of the window high and at least 400 px
// (or filling its container, where a view gives it the whole space). Only
// the pages near what is shown have elements (`pageSlots` places them in a
// column as high as all the pages), and only those keep their pictures
// (`pagesKept`): a page scrolled far past lets its picture go, and is drawn
// again when it comes back. No PDF is parsed in the page, so nothing in a PDF
// runs here.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";

import { docReadUnits, errorText, renderDocImage } from "../../../foundation/native";
import { DOCUMENT_TEXTS } from "../shared/texts";
import { nextPageToDraw, PAGES_KEPT_AROUND, pagesToRelease } from "./pagesKept";
import { pagesBetween, pageShownAt, pageSlots } from "./pageSlots";

export const VIEWER_SHARE = 0.7;
export const VIEWER_MIN_PX = 400;
const MAX_RENDER_WIDTH = 2400;
const MAX_SHEET_PX = 820;
const PADDING_PX = 16;
/** How far beyond the view a page counts as near it (and is drawn). */
const REACH_PX = 200;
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

/** The images without the pictures of the pages far from those near the view. */
function withoutFarPictures(images: PageImages, near: ReadonlySet<number>): PageImages {
  const far = pagesToRelease(drawnPages(images), near);
  if (far.length === 0) return images;
  const next = { ...images };
  for (const page of far) {
    const image = next[page];
    if (image.state === "drawn") URL.revokeObjectURL(image.src);
    delete next[page];
  }
  return next;
}

/**
 * A picture's element lets go of it as it leaves the page (its sheet scrolled
 * away, or the picture let go): the element itself goes only when the page's
 * script collects it, and would hold the decoded picture until then.
 */
const letGoWhenRemoved = (img: HTMLImageElement | null) => (img ? () => img.removeAttribute("src") : undefined);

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

/** The height of the box's view (the window's share for it while it is not laid out). */
const viewHeightOf = (root: HTMLElement): number => root.clientHeight || viewerHeight(window.innerHeight);

/** The part of the column in view, in the column's own heights. */
interface View {
  top: number;
  height: number;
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
  const [shapesSeen, setShapesSeen] = useState(0);
  const drawing = useRef(false);
  const widthRef = useRef(1050);
  const [sheetWidth, setSheetWidth] = useState(0);
  const [view, setView] = useState<View>({ top: 0, height: 0 });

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
      shapes.current.clear();
    },
    [filePath],
  );

  // A page not drawn yet is as high as the last page drawn (a manual's pages mostly share one shape), else as A4.
  const slots = useMemo(() => {
    const common = [...shapes.current.values()].pop() ?? A4_RATIO;
    return pageSlots(count ?? 0, sheetWidth, (n) => shapes.current.get(n) ?? common);
    // shapesSeen stands for the shapes' contents.
  }, [count, sheetWidth, shapesSeen]);

  // The sheets' width follows the box's; the pictures are drawn at it (in device pixels).
  useLayoutEffect(() => {
    const root = box.current;
    if (!root || !count) return;
    const measure = () => {
      // A box not laid out (hidden) takes the widest sheet until it is.
      const inner = root.clientWidth > 0 ? root.clientWidth - 2 * PADDING_PX : MAX_SHEET_PX;
      setSheetWidth(Math.min(MAX_SHEET_PX, inner));
      const shownHeight = viewHeightOf(root);
      setView((v) => (v.height === shownHeight ? v : { ...v, height: shownHeight }));
      widthRef.current = Math.min(MAX_RENDER_WIDTH, Math.max(400, Math.round(inner * (window.devicePixelRatio || 1))));
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(root);
    return () => observer.disconnect();
  }, [count, filePath]);

  const onScroll = useCallback(() => {
    const root = box.current;
    if (!root) return;
    const top = Math.max(0, root.scrollTop - PADDING_PX);
    setView({ top, height: viewHeightOf(root) });
  }, []);

  // The view stays on the page it shows when pages above it change height (drawn in their own shape, or a new
  // width): it moves by as much as that page moved.
  const placed = useRef(slots);
  useLayoutEffect(() => {
    const before = placed.current;
    placed.current = slots;
    const root = box.current;
    if (!root || before.tops.length !== slots.tops.length) return;
    const page = pageShownAt(before, Math.max(0, root.scrollTop - PADDING_PX));
    if (page === 0) return;
    const moved = slots.tops[page - 1] - before.tops[page - 1];
    if (moved !== 0) root.scrollTop += moved;
  }, [slots]);

  // The tab's page, once the pages have their places.
  const started = useRef<string | null>(null);
  useLayoutEffect(() => {
    const root = box.current;
    const key = `${filePath}|${startPage ?? ""}`;
    if (!root || !count || !sheetWidth || started.current === key) return;
    started.current = key;
    if (!startPage) return;
    const page = Math.min(startPage, count);
    const top = Math.max(0, slots.tops[page - 1] - 8);
    root.scrollTop = top + PADDING_PX;
    setView({ top, height: viewHeightOf(root) });
  }, [count, sheetWidth, startPage, filePath, slots]);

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

  // The pages near the view: those that came near are asked for, and pictures far from them let go.
  const [first, last] = count && sheetWidth ? pagesBetween(slots, view.top - REACH_PX, view.top + Math.max(view.height, 1) + REACH_PX) : [0, -1];
  useEffect(() => {
    const now = new Set<number>();
    for (let n = first; n <= last; n++) {
      now.add(n);
      if (!near.current.has(n)) asked.current.push(n);
    }
    near.current = now;
    setImages((held) => withoutFarPictures(held, near.current));
    drawNext.current();
  }, [first, last]);

  // Elements for the near pages and those kept around them, the pictures of which are still held.
  const rendered: number[] = [];
  if (count && last >= first) for (let n = Math.max(1, first - PAGES_KEPT_AROUND); n <= Math.min(count, last + PAGES_KEPT_AROUND); n++) rendered.push(n);

  return (
    <div className={fill ? "page-viewer fill" : "page-viewer"} ref={box} style={fill ? undefined : { height }} aria-label="Document preview" onScroll={onScroll}>
      {count === null && <p className="page-viewer-note">{DOCUMENT_TEXTS.pageLoading(1)}</p>}
      {count === 0 && <p className="page-viewer-note">{DOCUMENT_TEXTS.noPages}</p>}
      {!!count && (
        <div className="page-stack" style={{ height: slots.tops[count] }}>
          {rendered.map((n) => {
            const image = images[n];
            return (
              <figure key={n} className={`page-sheet${n === startPage ? " target" : ""}`} data-page={n} style={{ top: slots.tops[n - 1] }}>
                {image?.state === "drawn" ? (
                  <img
                    ref={letGoWhenRemoved}
                    src={image.src}
                    alt={DOCUMENT_TEXTS.page(n)}
                    style={{ height: slots.pictureHeight(n) }}
                    onLoad={(e) => {
                      const { naturalWidth, naturalHeight } = e.currentTarget;
                      if (naturalWidth === 0 || shapes.current.get(n) === naturalHeight / naturalWidth) return;
                      shapes.current.set(n, naturalHeight / naturalWidth);
                      setShapesSeen((k) => k + 1);
                    }}
                  />
                ) : (
                  // A page not drawn (or that let its picture go) keeps its picture's height, so the pages below stay where they were.
                  <div className="page-placeholder" style={{ height: slots.pictureHeight(n) }}>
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
      )}
    </div>
  );
}
