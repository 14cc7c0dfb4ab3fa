// A link to an area of the System Index: the slug read as words; a click opens
// the System Index tab, and the card goes.
import { useRef } from "react";

import { useTabStore } from "../../foundation/stores/tabStore";
import { HoverTip, useHoverTip } from "./HoverTip";

const openSystemIndex = () =>
  useTabStore.getState().openTab({ id: "system-index", type: "system-index", title: "System Index" });

export function IndexChip({ slug }: { slug: string }) {
  const tip = useHoverTip();
  const chip = useRef<HTMLSpanElement>(null);
  const open = () => {
    openSystemIndex();
    tip.done();
  };
  return (
    <span
      className="md-index-chip"
      ref={chip}
      role="button"
      tabIndex={0}
      onMouseEnter={tip.show}
      onMouseLeave={tip.hide}
      onFocus={tip.show}
      onBlur={tip.hide}
      onClick={(e) => {
        e.preventDefault();
        open();
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          open();
        }
      }}
    >
      {slug.replace(/-/g, " ")}
      <HoverTip open={tip.shown} anchor={chip}>Open the {slug} sub-index</HoverTip>
    </span>
  );
}
