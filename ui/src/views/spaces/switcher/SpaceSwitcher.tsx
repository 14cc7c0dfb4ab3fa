// The space switcher at the top of the sidebar: the current space, and a menu
// to change it, make and rename team spaces, see the members, restore what
// was deleted, join, and take a former space's data off this computer.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from "react";
import { createPortal } from "react-dom";
import { toast } from "sonner";

import { activeTurnCount } from "../../../assistant/chat/turns";
import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { hasModalLayer } from "../../common/modalLayers";
import { RecentlyDeletedView } from "../deleted/RecentlyDeletedView";
import { isLeaving } from "../leave/leavingStore";
import { SpaceMembersView } from "../members/SpaceMembersView";
import { createTeamSpace, renameTeamSpace } from "../names/teamSpaces";
import { knownSpaceName } from "../notices/MembershipNotices";
import { PERSONAL_SPACE_NAME, useUserSpaces, type SpaceEntry } from "../shared";
import { useFormerSpaces } from "../spaceQueries";
import { mountedJoinDialog } from "../spaceSlots";
import { FORM_TEXTS, MENU_TEXTS, SWITCH_TEXTS } from "../spaceTexts";
import { switchSpace } from "../switching/switchSpace";
import { RemoveDataPanel } from "./RemoveDataPanel";
import { BackIcon, ChevronIcon, SpaceIcon } from "./spaceIcons";
import { SpaceMenuList } from "./SpaceMenuList";
import { SpaceNameForm } from "./SpaceNameForm";
import { useSwitcherStore, type SwitcherView } from "./switcherStore";
import "../spaces.css";

const MENU_MIN_WIDTH = 340;
const MENU_GAP = 6;
const WINDOW_MARGIN = 12;

function useCurrentEntry(spaces: readonly SpaceEntry[] | undefined): SpaceEntry {
  const orgId = useSpaceStore((s) => s.orgId);
  const kind = useSpaceStore((s) => s.spaceKind);
  const found = spaces?.find((s) => s.id === orgId);
  if (found) return found;
  const name = kind === "personal" ? PERSONAL_SPACE_NAME : (knownSpaceName(orgId) ?? "");
  return { id: orgId, name, kind, role: kind === "personal" ? "owner" : "member" };
}

/** Places the menu under the button, at least 340 px wide, inside the window. */
function useMenuPlace(open: boolean, anchor: React.RefObject<HTMLElement | null>): CSSProperties {
  const [place, setPlace] = useState<CSSProperties>({});
  useLayoutEffect(() => {
    if (!open) return;
    const measure = () => {
      const rect = anchor.current?.getBoundingClientRect();
      if (!rect) return;
      const width = Math.min(Math.max(rect.width, MENU_MIN_WIDTH), window.innerWidth - 2 * WINDOW_MARGIN);
      const left = Math.min(rect.left, window.innerWidth - width - WINDOW_MARGIN);
      const top = rect.bottom + MENU_GAP;
      setPlace({ top, left: Math.max(WINDOW_MARGIN, left), width, maxHeight: window.innerHeight - top - WINDOW_MARGIN });
    };
    measure();
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, [open, anchor]);
  return place;
}

function ViewHeader({ title, onBack }: { title: string; onBack: () => void }) {
  return (
    <div className="space-view-head">
      <button className="space-back" onClick={onBack} aria-label={MENU_TEXTS.back} title={MENU_TEXTS.back}>
        <BackIcon />
      </button>
      <h3>{title}</h3>
    </div>
  );
}

function StopAndSwitch({ target, onCancel, onSwitch }: { target: SpaceEntry; onCancel: () => void; onSwitch: () => void }) {
  const [busy, setBusy] = useState(false);
  return (
    <div className="space-question" role="alertdialog" aria-label={SWITCH_TEXTS.stillAnswering(target.name)}>
      <p className="space-question-lead">{SWITCH_TEXTS.stillAnswering(target.name)}</p>
      <div className="space-form-actions">
        <button className="button" disabled={busy} onClick={onCancel}>
          {MENU_TEXTS.cancel}
        </button>
        <button
          className="button primary"
          disabled={busy}
          autoFocus
          onClick={() => {
            setBusy(true);
            onSwitch();
          }}
        >
          {SWITCH_TEXTS.stopAndSwitch}
        </button>
      </div>
    </div>
  );
}

export function SpaceSwitcher() {
  const user = useSpaceStore((s) => s.currentUser);
  const spaces = useUserSpaces();
  const current = useCurrentEntry(spaces);
  const former = useFormerSpaces().data ?? [];
  const open = useSwitcherStore((s) => s.open);
  const view = useSwitcherStore((s) => s.view);
  const { openSwitcher, showView, closeSwitcher } = useSwitcherStore.getState();
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const place = useMenuPlace(open, button);
  const JoinDialog = mountedJoinDialog();

  const close = useCallback(() => {
    if (isLeaving()) return;
    closeSwitcher();
    button.current?.focus();
  }, [closeSwitcher]);

  // Moved out of the space from elsewhere (a leave confirmed, an owner's removal): its views no longer apply.
  useEffect(() => {
    const { view: shown } = useSwitcherStore.getState();
    if (!isLeaving() && (shown.kind === "members" || shown.kind === "deleted" || shown.kind === "rename")) showView({ kind: "list" });
  }, [current.id, showView]);

  useEffect(() => {
    if (!open) return;
    const outside = (e: MouseEvent) => {
      const target = e.target as Node;
      if (panel.current?.contains(target) || button.current?.contains(target) || hasModalLayer()) return;
      close();
    };
    const escape = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || hasModalLayer()) return;
      e.preventDefault();
      close();
    };
    document.addEventListener("mousedown", outside);
    window.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("mousedown", outside);
      window.removeEventListener("keydown", escape);
    };
  }, [open, close]);

  const enter = async (space: SpaceEntry) => {
    const result = await switchSpace(space.id);
    if (!result.ok) {
      toast.error(result.reason);
      showView({ kind: "list" });
      return;
    }
    closeSwitcher();
  };

  /** Switches, first asking when the assistant is answering. */
  const choose = (space: SpaceEntry) => {
    if (space.id === current.id) return closeSwitcher();
    if (activeTurnCount() > 0) return showView({ kind: "stop-switch", target: space });
    void enter(space);
  };

  const create = async (name: string) => {
    try {
      const made = await createTeamSpace(user, name);
      if (!made.ok) return void toast.error(made.reason);
      choose(made.value);
    } catch (e) {
      toast.error(errorText(e));
    }
  };

  const rename = async (name: string) => {
    try {
      const done = await renameTeamSpace(user?.id ?? "", current.id, name);
      if (!done.ok) return void toast.error(done.reason);
      showView({ kind: "list" });
    } catch (e) {
      toast.error(errorText(e));
    }
  };

  const toList = () => showView({ kind: "list" });

  const body = (v: SwitcherView) => {
    switch (v.kind) {
      case "list":
        return (
          <SpaceMenuList
            spaces={spaces ?? [current]}
            current={current}
            former={former}
            canJoin={JoinDialog !== null}
            onChoose={choose}
            onShow={showView}
          />
        );
      case "create":
        return (
          <SpaceNameForm
            label={FORM_TEXTS.createLabel}
            placeholder={FORM_TEXTS.createPlaceholder}
            hint={FORM_TEXTS.createHint}
            submit={FORM_TEXTS.create}
            onSubmit={create}
            onBack={toList}
          />
        );
      case "rename":
        return (
          <SpaceNameForm label={FORM_TEXTS.renameLabel} initial={current.name} submit={FORM_TEXTS.rename} onSubmit={rename} onBack={toList} />
        );
      case "join":
        return (
          <>
            <ViewHeader title={MENU_TEXTS.join} onBack={toList} />
            {JoinDialog && <JoinDialog key={v.link ?? ""} link={v.link} onJoined={choose} onCancel={toList} />}
          </>
        );
      case "members":
        return (
          <>
            <ViewHeader title={MENU_TEXTS.members(current.name)} onBack={toList} />
            <SpaceMembersView spaceId={current.id} spaceName={current.name} onDone={closeSwitcher} />
          </>
        );
      case "deleted":
        return (
          <>
            <ViewHeader title={MENU_TEXTS.deleted(current.name)} onBack={toList} />
            <RecentlyDeletedView spaceId={current.id} spaceName={current.name} team={current.kind === "team"} />
          </>
        );
      case "remove-data":
        return <RemoveDataPanel space={v.space} onDone={toList} />;
      case "stop-switch":
        return <StopAndSwitch target={v.target} onCancel={toList} onSwitch={() => void enter(v.target)} />;
    }
  };

  return (
    <div className="space-switcher">
      <button
        ref={button}
        className={open ? "space-switcher-button open" : "space-switcher-button"}
        aria-label={MENU_TEXTS.button(current.name)}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => (open ? close() : openSwitcher())}
      >
        <span className="space-switcher-icon">
          <SpaceIcon kind={current.kind} />
        </span>
        <span className="space-switcher-name" title={current.name}>{current.name}</span>
        <ChevronIcon />
      </button>
      {open &&
        createPortal(
          <div className="space-menu" ref={panel} style={place} data-view={view.kind}>
            {body(view)}
          </div>,
          document.body,
        )}
    </div>
  );
}
