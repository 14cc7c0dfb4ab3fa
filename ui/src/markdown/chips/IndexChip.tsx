// A link to an area of the System Index: the slug read as words; a click opens
// the System Index tab.
import { useState } from "react";

import { useTabStore } from "../../foundation/stores/tabStore";
import { HoverTip } from "./HoverTip";

const openSystemIndex = () =>
  useTabStore.getState().openTab({ id: "system-index", type: "system-index", title: "System Index" });

export function IndexChip({ slug }: { slug: string }) {
  const [hovered, setHovered] = useState(false);
  return (
    <span
      className="md-index-chip"
      role="button"
      tabIndex={0}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
      onFocus={() => setHovered(true)}
      onBlur={() => setHovered(false)}
      onClick={(e) => {
        e.preventDefault();
        openSystemIndex();
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          openSystemIndex();
        }
      }}
    >
      {slug.replace(/-/g, " ")}
      <HoverTip open={hovered}>Open the {slug} sub-index</HoverTip>
    </span>
  );
}
