// Meaning search on the AI page: on with the model folder it uses, or off
// with where Zelt looks and what the folder must hold. The state is the
// embedding engine's own answer, asked again each time the page opens.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";

import { queryClient } from "../../../foundation/data";
import { aiModelFolders, aiOpenModelFolder, errorText } from "../../../foundation/native";
import { useMeaningSearch } from "../../common/meaningSearch";
import { Section } from "../parts";
import * as T from "./meaningSearchTexts";

export function MeaningSearchSection() {
  const state = useMeaningSearch();
  const folders = useQuery({ queryKey: ["model-folders"], queryFn: aiModelFolders, staleTime: 0, retry: false }, queryClient);

  const [openFailure, setOpenFailure] = useState<string | null>(null);

  const found = folders.data?.found ?? null;
  const userFolder = folders.data?.user_folder ?? null;
  const openUserFolder = () => {
    setOpenFailure(null);
    aiOpenModelFolder().catch((e) => setOpenFailure(T.openFailed(errorText(e))));
  };
  return (
    <Section title={T.TITLE} hint={T.HINT}>
      <div className="meaning-search" aria-live="polite">
        {state.isPending ? (
          <p className="muted">{T.CHECKING}</p>
        ) : state.data?.on ? (
          <>
            <p className="meaning-search-state on">
              <strong>{T.ON}</strong>
            </p>
            {found && <p className="muted">{T.folderText(found)}</p>}
          </>
        ) : (
          <>
            <p className="meaning-search-state off">
              <strong>{found ? T.offBecause(state.data?.on === false ? state.data.reason : "") : T.OFF_NO_FOLDER}</strong>
            </p>
            {found ? (
              <p className="muted">{T.folderText(found)}</p>
            ) : (
              folders.data && (
                <>
                  {userFolder && (
                    <div className="meaning-search-user-folder">
                      <p>{T.userFolderText(userFolder)}</p>
                      <div className="settings-actions">
                        <button className="button" onClick={openUserFolder}>
                          {T.OPEN_USER_FOLDER}
                        </button>
                      </div>
                      {openFailure && <p className="failed">{openFailure}</p>}
                    </div>
                  )}
                  <p>{T.lookedInText(folders.data.variable)}</p>
                  <ol className="meaning-search-folders">
                    {folders.data.looked_in.map((f) => (
                      <li key={f}>
                        <code>{f}</code>
                      </li>
                    ))}
                  </ol>
                </>
              )
            )}
            <p className="muted">{T.FOLDER_MUST_HOLD}</p>
          </>
        )}
      </div>
    </Section>
  );
}
