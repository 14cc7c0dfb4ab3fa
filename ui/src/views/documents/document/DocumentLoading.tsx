// The document view's place while its row (or its code) is on the way: the
// heading, two lines and the page's block as grey bars.
export function DocumentLoading() {
  return (
    <div className="document-view" aria-busy="true">
      <div className="placeholder-bar title" />
      <div className="placeholder-bar" />
      <div className="placeholder-bar wide" />
      <div className="placeholder-block" />
    </div>
  );
}
