// The button at the end of a tab strip that does not fit, and the list it
// opens: every open tab, to pick one (it is then scrolled into view) or to
// close it.
import { useRef, useState } from "react";

import { useTabStore } from "../../stores/tabStore";
import { PopupMenu, type PopupItem } from "../popup/PopupMenu";
import { CloseIcon, Icon, TabTypeIcon } from "./frameIcons";

export const TAB_LIST_TEXTS = { button: "All open tabs", close: "Close tab" };

const ListIcon = () => (
  <Icon size={14}>
    <path d="M4 6l4 4 4-4" />
  </Icon>
);

export function TabListMenu() {
  const tabs = useTabStore((s) => s.tabs);
  const activeId = useTabStore((s) => s.activeTabId);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const { setActiveTab, closeTab } = useTabStore.getState();

  const items: PopupItem[] = tabs.map((tab) => ({
    key: tab.id,
    label: `${tab.isDirty ? "● " : ""}${tab.monoId ? `${tab.monoId} ` : ""}${tab.title}`,
    title: tab.title,
    icon: <TabTypeIcon type={tab.type} />,
    current: tab.id === activeId,
    onSelect: () => setActiveTab(tab.id),
    aside: { label: TAB_LIST_TEXTS.close, icon: <CloseIcon size={11} />, onSelect: () => closeTab(tab.id) },
  }));

  return (
    <>
      <button
        ref={button}
        type="button"
        className={open ? "tab-list-button open" : "tab-list-button"}
        title={TAB_LIST_TEXTS.button}
        aria-label={TAB_LIST_TEXTS.button}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((now) => !now)}
      >
        <span className="tab-list-count">{tabs.length}</span>
        <ListIcon />
      </button>
      {open && tabs.length > 0 && button.current && (
        <PopupMenu
          label={TAB_LIST_TEXTS.button}
          className="tab-list-menu"
          items={items}
          at={{ rect: button.current.getBoundingClientRect(), align: "end" }}
          onClose={() => setOpen(false)}
          opener={button.current}
        />
      )}
    </>
  );
}
