// The sidebar's Knowledge section: a knowledge search (300 ms after the last
// key, handed to the knowledge graph's search too while the graph is loaded),
// and without one the System Index list and the machine model.
import { useEffect, useRef, useState } from "react";

import { SEARCH_LIMIT, useKnowledgeSearch } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { useGraphStore } from "../../../foundation/stores/graphStore";
import { MachineModelTree } from "../machineModel/MachineModelTree";
import { WordsOnlyNote } from "../../common/WordsOnlyNote";
import { SEARCH_TEXTS } from "../shared/texts";
import { useDebouncedValue } from "../shared/useDebouncedValue";
import { PlaceholderRows, SearchHits } from "./SearchHits";
import { SystemIndexList } from "./SystemIndexList";

export const KNOWLEDGE_HITS_SHOWN = 15;

export function resultsHeading(count: number): string {
  if (count <= KNOWLEDGE_HITS_SHOWN) return SEARCH_TEXTS.results(count);
  return SEARCH_TEXTS.top15(count >= SEARCH_LIMIT ? SEARCH_TEXTS.limitShown : String(count));
}

/** The query goes to the graph while it holds data; the graph's search cleared there clears the field. */
function useGraphSearchHandoff(query: string, clearField: () => void): void {
  const handed = useRef("");
  useEffect(() => {
    const graph = useGraphStore.getState();
    if (!graph.rawData || graph.searchQuery === query) return;
    handed.current = query;
    graph.setSearchQuery(query);
  }, [query]);
  useEffect(
    () =>
      useGraphStore.subscribe((now, before) => {
        // A reset that drops the graph's data is not the user clearing its search.
        if (before.searchQuery !== "" && now.searchQuery === "" && now.rawData && handed.current !== "") {
          handed.current = "";
          clearField();
        }
      }),
    [clearField],
  );
}

export function KnowledgeSection() {
  const [typed, setTyped] = useState("");
  const query = useDebouncedValue(typed.trim());
  const clearField = useRef(() => setTyped("")).current;
  useGraphSearchHandoff(query, clearField);
  const search = useKnowledgeSearch(query);
  const hits = search.data ?? [];
  return (
    <div className="sidebar-knowledge">
      <input
        className="doc-field sidebar-filter"
        type="search"
        placeholder={SEARCH_TEXTS.knowledgeField}
        aria-label={SEARCH_TEXTS.knowledgeField}
        value={typed}
        onChange={(e) => setTyped(e.target.value)}
      />
      {query !== "" && <WordsOnlyNote className="sidebar-note" />}
      {query !== "" ? (
        search.isPending ? (
          <PlaceholderRows count={4} />
        ) : search.isError ? (
          <p className="sidebar-note failed">{SEARCH_TEXTS.failed(errorText(search.error))}</p>
        ) : hits.length === 0 ? (
          <p className="sidebar-note">{SEARCH_TEXTS.noResults(query)}</p>
        ) : (
          <>
            <h3 className="sidebar-group-heading">{resultsHeading(hits.length)}</h3>
            <SearchHits hits={hits.slice(0, KNOWLEDGE_HITS_SHOWN)} />
          </>
        )
      ) : (
        <>
          <SystemIndexList />
          <MachineModelTree />
        </>
      )}
    </div>
  );
}
