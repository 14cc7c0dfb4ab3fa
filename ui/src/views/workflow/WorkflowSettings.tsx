// The settings window's Workflow page: the space's profiles with the one in
// use, the editor of one profile, and beside them the preview of the case and
// report the profile being edited (or the one in use) gives.
import { useCallback, useEffect, useState } from "react";

import { errorText } from "../../foundation/native";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useCurrentProfile } from "../../workflow/currentProfile";
import { draftOf, previewOfDraft, type ProfileDraft } from "../../workflow/draft";
import { fieldServiceExample, newProfileStart } from "../../workflow/examples";
import type { ProfileRow } from "../../workflow/profile";
import { PageHead } from "../settings/parts";
import { MessageBar, type Message } from "./MessageBar";
import { ProfileEditor } from "./ProfileEditor";
import { ProfileList } from "./ProfileList";
import { listedProfiles, removeProfile, saveDraft, switchProfile, type Outcome } from "./workflowActions";
import { INTRO, usingNowText } from "./workflowTexts";
import { WorkflowPreview } from "./WorkflowPreview";
import "./workflow.css";

export function WorkflowSettings() {
  const space = useSpaceStore((s) => s.orgId);
  const user = useSpaceStore((s) => s.currentUser);
  const teamSpace = useSpaceStore((s) => s.spaceKind === "team");
  const current = useCurrentProfile((s) => s.current);
  const [rows, setRows] = useState<ProfileRow[] | null>(null);
  const [listFailure, setListFailure] = useState<string | null>(null);
  const [draft, setDraft] = useState<ProfileDraft | null>(null);
  const [message, setMessage] = useState<Message | null>(null);
  const [justSaved, setJustSaved] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const reload = useCallback(async () => {
    if (!user) return;
    try {
      setRows(await listedProfiles(space, user.id));
      setListFailure(null);
    } catch (e) {
      setListFailure(errorText(e));
    }
  }, [space, user]);

  useEffect(() => {
    setRows(null);
    setDraft(null);
    void reload();
  }, [reload]);

  if (!user) return null;

  const run = async (work: () => Promise<(Outcome & { id?: string }) | null>, after?: (o: Outcome & { id?: string }) => void) => {
    setBusy(true);
    try {
      const outcome = await work();
      if (outcome) {
        setMessage({ text: outcome.text, failed: !outcome.ok });
        if (outcome.ok) after?.(outcome);
      }
      await reload();
    } finally {
      setBusy(false);
    }
  };

  const save = (use: boolean) => {
    if (!draft) return;
    const wasActive = rows?.some((r) => r.id === draft.id && r.isActive) ?? false;
    void run(
      () => saveDraft(draft, space, user, use, wasActive),
      (o) => {
        setDraft(null);
        setJustSaved(o.id ?? null);
      },
    );
  };

  return (
    <div className="workflow-page">
      <div className="workflow-main">
        <PageHead title="Workflow" hint={INTRO} />
        <p className="workflow-using">{usingNowText(current, teamSpace)}</p>
        <ProfileList
          rows={rows}
          failure={listFailure}
          teamSpace={teamSpace}
          justSaved={justSaved}
          editing={draft?.id ?? null}
          busy={busy}
          onNew={() => setDraft(draftOf(newProfileStart()))}
          onExample={() => setDraft(draftOf(fieldServiceExample()))}
          onEdit={(row) => setDraft(draftOf(row))}
          onUse={(row, on) => void run(() => switchProfile(row, space, user, on))}
          onDelete={(row) => {
            setDraft((d) => (d?.id === row.id ? null : d));
            void run(() => removeProfile(row, space, user));
          }}
        />
        {message && !draft && <MessageBar message={message} onDone={() => setMessage(null)} />}
        {draft && (
          <ProfileEditor
            draft={draft}
            teamSpace={teamSpace}
            busy={busy}
            message={message && <MessageBar message={message} onDone={() => setMessage(null)} />}
            onChange={setDraft}
            onCancel={() => setDraft(null)}
            onSave={save}
          />
        )}
      </div>
      <aside className="workflow-preview-column" aria-label="Preview">
        <WorkflowPreview
          heading={draft ? "Preview of what you are editing" : "What Zelt uses now"}
          profile={draft ? previewOfDraft(draft) : current.profile}
        />
      </aside>
    </div>
  );
}
