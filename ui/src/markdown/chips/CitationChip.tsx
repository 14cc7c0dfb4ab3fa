// A source citation in rendered text. Its node is looked up on first hover (or
// on a click), and a click opens the node's tab, and the card goes; a title
// that no node carries shows the chip and does nothing.
import { useRef, useState } from "react";

import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { citationExcerpt, lookUpCitation, type CitedNode } from "./citationLookup";
import { HoverTip, useHoverTip } from "./HoverTip";

export const LOOKING_UP = "Looking up citation…";
export const NO_MATCH = "No matching node — the AI may have cited a title that isn't in the KB.";

// The answer belongs to the space it was asked in: another space asks again.
type Lookup = { space: string } & ({ state: "idle" | "looking" } | { state: "done"; node: CitedNode | null });

function openNode(node: CitedNode): void {
  useTabStore.getState().openTab({ id: `kb-node-${node.id}`, type: "kb-node", entityId: node.id, title: node.title });
}

export function CitationChip({ title }: { title: string }) {
  const space = useSpaceStore((s) => s.orgId);
  const [asked, setLookup] = useState<Lookup>({ space, state: "idle" });
  const lookup: Lookup = asked.space === space ? asked : { space, state: "idle" };
  const tip = useHoverTip();
  const chip = useRef<HTMLSpanElement>(null);

  const look = (): Promise<CitedNode | null> => {
    if (lookup.state === "idle") setLookup({ space, state: "looking" });
    return lookUpCitation(space, title).then(
      (node) => {
        setLookup({ space, state: "done", node });
        return node;
      },
      (e) => {
        console.warn("[MarkdownContent] citation lookup failed:", e);
        setLookup({ space, state: "idle" });
        return null;
      },
    );
  };

  const show = () => {
    tip.show();
    if (lookup.state === "idle") void look();
  };

  const open = async () => {
    const node = lookup.state === "done" ? lookup.node : await look();
    if (!node) return;
    openNode(node);
    tip.done();
  };

  return (
    <span
      className="md-citation"
      ref={chip}
      role="button"
      tabIndex={0}
      onMouseEnter={show}
      onMouseLeave={tip.hide}
      onFocus={show}
      onBlur={tip.hide}
      onClick={(e) => {
        e.preventDefault();
        void open();
      }}
      onKeyDown={(e) => {
        if (e.key === "Enter" || e.key === " ") {
          e.preventDefault();
          void open();
        }
      }}
    >
      [Source: {title}]
      <HoverTip open={tip.shown} anchor={chip}>
        {lookup.state !== "done" ? (
          LOOKING_UP
        ) : lookup.node === null ? (
          NO_MATCH
        ) : (
          <>
            <strong className="md-chip-tip-title">{lookup.node.title}</strong>
            {lookup.node.sourceSection && <span className="md-chip-tip-section">{lookup.node.sourceSection}</span>}
            <span className="md-chip-tip-body">{citationExcerpt(lookup.node.content)}</span>
            <span className="md-chip-tip-hint">Click to open</span>
          </>
        )}
      </HoverTip>
    </span>
  );
}
