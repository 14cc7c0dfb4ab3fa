// "Move up" and "Move down" of an item in an ordered list.
export function MoveButtons({ index, count, onMove }: { index: number; count: number; onMove: (by: -1 | 1) => void }) {
  return (
    <span className="workflow-moves">
      <button className="icon-button" title="Move up" aria-label="Move up" disabled={index === 0} onClick={() => onMove(-1)}>
        ↑
      </button>
      <button className="icon-button" title="Move down" aria-label="Move down" disabled={index === count - 1} onClick={() => onMove(1)}>
        ↓
      </button>
    </span>
  );
}
