// The knowledge graph's store lives with the shell; the data layer only asks
// it to refresh after writes that change the graph. Until the shell connects
// its store, asking does nothing.

let refresh: () => void = () => {};

export function connectGraphRefresh(fn: () => void): () => void {
  refresh = fn;
  return () => {
    if (refresh === fn) refresh = () => {};
  };
}

export function refreshGraph(): void {
  refresh();
}
