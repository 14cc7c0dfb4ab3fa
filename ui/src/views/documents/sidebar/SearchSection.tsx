// The sidebar's Search section: the knowledge search as typed, with the
// start of each hit's content.
import { useState } from "react";

import { SEARCH_LIMIT, useKnowledgeSearch } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { WordsOnlyNote } from "../../common/WordsOnlyNote";
import { SEARCH_TEXTS } from "../shared/texts";
import { useDebouncedValue } from "../shared/useDebouncedValue";
import { PlaceholderRows, SearchHits } from "./SearchHits";

// Short enough to read as searching while typing, long enough not to search every key.
const TYPING_MS = 120;

export function SearchSection() {
  const [typed, setTyped] = useState("");
  const query = useDebouncedValue(typed.trim(), TYPING_MS);
  const search = useKnowledgeSearch(query);
  const hits = search.data ?? [];
  return (
    <div className="sidebar-search">
      <input
        className="doc-field sidebar-filter"
        type="search"
        placeholder={SEARCH_TEXTS.everythingField}
        aria-label={SEARCH_TEXTS.everythingField}
        value={typed}
        onChange={(e) => setTyped(e.target.value)}
      />
      {typed.trim() !== "" && <WordsOnlyNote className="sidebar-note" />}
      {typed.trim() === "" ? (
        <p className="sidebar-note">{SEARCH_TEXTS.hint}</p>
      ) : search.isPending || query !== typed.trim() ? (
        <PlaceholderRows count={4} />
      ) : search.isError ? (
        <p className="sidebar-note failed">{SEARCH_TEXTS.failed(errorText(search.error))}</p>
      ) : hits.length === 0 ? (
        <p className="sidebar-note">{SEARCH_TEXTS.none}</p>
      ) : (
        <>
          <h3 className="sidebar-group-heading">{hits.length >= SEARCH_LIMIT ? SEARCH_TEXTS.top100 : SEARCH_TEXTS.count(hits.length)}</h3>
          <SearchHits hits={hits} withContent />
        </>
      )}
    </div>
  );
}
