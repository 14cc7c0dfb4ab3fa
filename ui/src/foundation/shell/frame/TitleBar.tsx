import type { MouseEvent } from "react";

import { windowClose, windowMinimize, windowStartDragging, windowToggleMaximize } from "../../native";

const ignore = () => {};

/** The window's own title bar: the system draws none, so the page carries the buttons. */
export function TitleBar({ title }: { title: string }) {
  const drag = (e: MouseEvent) => {
    if (e.button === 0 && e.target === e.currentTarget) windowStartDragging().catch(ignore);
  };
  return (
    <header className="titlebar" onMouseDown={drag} onDoubleClick={() => windowToggleMaximize().catch(ignore)}>
      <span className="titlebar-title" onMouseDown={drag}>
        {title}
      </span>
      <div className="titlebar-buttons">
        <button aria-label="Minimize" onClick={() => windowMinimize().catch(ignore)}>
          &#8211;
        </button>
        <button aria-label="Maximize" onClick={() => windowToggleMaximize().catch(ignore)}>
          &#9633;
        </button>
        <button aria-label="Close" className="close" onClick={() => windowClose().catch(ignore)}>
          &#10005;
        </button>
      </div>
    </header>
  );
}
