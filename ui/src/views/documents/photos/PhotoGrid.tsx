// The staged pages as a grid of thumbnails in page order: each turns by a
// quarter, can be removed, and is dragged onto another page to take its place.
import { useState } from "react";

import { PHOTO_TEXTS } from "../shared/texts";
import { movePage, rotatedOnce, type PhotoPage } from "./photoPages";

const RotateIcon = () => (
  <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" aria-hidden="true">
    <path d="M13 8a5 5 0 1 1-1.5-3.5M13 2.5v3h-3" />
  </svg>
);
const RemoveIcon = () => (
  <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" aria-hidden="true">
    <path d="M4 4l8 8M12 4l-8 8" />
  </svg>
);

export function PhotoGrid({
  pages,
  onChange,
  thumbnail,
}: {
  pages: readonly PhotoPage[];
  onChange: (pages: PhotoPage[]) => void;
  thumbnail: (page: PhotoPage) => string;
}) {
  const [dragged, setDragged] = useState<string | null>(null);
  const [over, setOver] = useState<string | null>(null);
  return (
    <ol className="photo-grid">
      {pages.map((p, i) => (
        <li
          key={p.id}
          className={`photo-page${dragged === p.id ? " dragging" : ""}${over === p.id && dragged !== p.id ? " drop-target" : ""}`}
          draggable
          onDragStart={(e) => {
            setDragged(p.id);
            e.dataTransfer?.setData("text/plain", p.id);
          }}
          onDragEnd={() => {
            setDragged(null);
            setOver(null);
          }}
          onDragOver={(e) => {
            e.preventDefault();
            setOver(p.id);
          }}
          onDrop={(e) => {
            e.preventDefault();
            const from = dragged ?? e.dataTransfer?.getData("text/plain") ?? "";
            if (from) onChange(movePage(pages, from, p.id));
            setDragged(null);
            setOver(null);
          }}
        >
          <div className="photo-thumb">
            <img src={thumbnail(p)} alt={p.srcName} style={{ transform: `rotate(${p.rotation}deg)` }} draggable={false} />
          </div>
          <span className="photo-number">{i + 1}</span>
          <div className="photo-actions">
            <button
              type="button"
              title={PHOTO_TEXTS.rotate}
              aria-label={PHOTO_TEXTS.rotate}
              onClick={() => onChange(pages.map((x) => (x.id === p.id ? { ...x, rotation: rotatedOnce(x.rotation) } : x)))}
            >
              <RotateIcon />
            </button>
            <button type="button" title={PHOTO_TEXTS.remove} aria-label={PHOTO_TEXTS.remove} onClick={() => onChange(pages.filter((x) => x.id !== p.id))}>
              <RemoveIcon />
            </button>
          </div>
          <span className="photo-name-label" title={p.srcName}>
            {p.srcName}
          </span>
        </li>
      ))}
    </ol>
  );
}
