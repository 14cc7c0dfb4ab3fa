// The properties of what the active tab shows. The per-kind panels come with
// their views; until then nothing is selected.
export function PropertyPanel() {
  return (
    <aside className="property-panel" aria-label="Properties">
      <h2 className="panel-heading">Properties</h2>
      <p className="muted">No selection</p>
    </aside>
  );
}
