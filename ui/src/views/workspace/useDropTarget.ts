// A place entries and files can be dropped on: it is marked while a drag it
// takes is over it, and a drop goes into its folder.
import { useRef, useState, type DragEvent } from "react";

import { acceptsDrag, useExplorer } from "./explorerContext";

export function useDropTarget(folder: string, onDropped?: () => void) {
  const explorer = useExplorer();
  const [over, setOver] = useState(false);
  // Entering a child fires its enter before the parent's leave.
  const depth = useRef(0);
  const reset = () => {
    depth.current = 0;
    setOver(false);
  };
  return {
    over,
    handlers: {
      onDragEnter: (e: DragEvent) => {
        if (!acceptsDrag(e.dataTransfer)) return;
        e.preventDefault();
        e.stopPropagation();
        depth.current += 1;
        setOver(true);
      },
      onDragOver: (e: DragEvent) => {
        if (!acceptsDrag(e.dataTransfer)) return;
        e.preventDefault();
        e.stopPropagation();
        e.dataTransfer.dropEffect = Array.from(e.dataTransfer.types).includes("Files") ? "copy" : "move";
      },
      onDragLeave: (e: DragEvent) => {
        e.stopPropagation();
        depth.current = Math.max(0, depth.current - 1);
        if (depth.current === 0) setOver(false);
      },
      onDrop: (e: DragEvent) => {
        if (!acceptsDrag(e.dataTransfer)) return;
        e.preventDefault();
        e.stopPropagation();
        reset();
        onDropped?.();
        void explorer.dropInto(folder, e.dataTransfer);
      },
    },
  };
}
