// The window's own title bar (the system draws none on Linux): the mark and
// "Zelt" on the left, Quick Ask in the middle, the layout toggles, Settings
// and the window buttons on the right. Everything that is not a button drags
// the window; a double click there maximizes or restores it.
import { useEffect, useState, type MouseEvent, type ReactNode } from "react";

import {
  EVENTS,
  subscribe,
  windowClose,
  windowIsMaximized,
  windowMinimize,
  windowStartDragging,
  windowToggleMaximize,
  type WindowResized,
} from "../../native";
import { useSettingsStore } from "../../stores/settingsStore";
import { useUIStore } from "../../stores/uiStore";
import { PAGE_EVENTS, sendPageEvent } from "../page/pageEvents";
import {
  ChatIcon,
  CloseIcon,
  MainWindowIcon,
  MaximizeIcon,
  MinimizeIcon,
  RestoreIcon,
  SettingsIcon,
  SidebarIcon,
} from "./frameIcons";
import { ZeltLogo } from "./ZeltLogo";

const MAIN = "main";
const ignore = () => {};

const onButton = (e: MouseEvent) => (e.target as Element).closest("button") !== null;

/** Whether "main" is maximized: asked at once and again after each of its state changes. */
export function useMainMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let asked = 0;
    let live = true;
    const ask = () => {
      const mine = ++asked;
      windowIsMaximized(MAIN).then((value) => {
        if (live && mine === asked) setMaximized(value === true);
      }, ignore);
    };
    ask();
    const stop = subscribe<WindowResized>(EVENTS.windowResized, (e) => {
      if (e.payload?.label === MAIN) ask();
    });
    return () => {
      live = false;
      stop();
    };
  }, []);
  return maximized;
}

function ToolButton({ tip, pressed, onClick, children }: { tip: string; pressed?: boolean; onClick: () => void; children: ReactNode }) {
  return (
    <button className="titlebar-tool" title={tip} aria-label={tip} aria-pressed={pressed} onClick={onClick}>
      {children}
    </button>
  );
}

export function TitleBar() {
  const sidebarOpen = useUIStore((s) => s.sidebarOpen);
  const mainOpen = useUIStore((s) => s.mainWindowOpen);
  const chatOpen = useUIStore((s) => s.chatPanelOpen);
  const maximized = useMainMaximized();
  const ui = useUIStore.getState;

  const drag = (e: MouseEvent) => {
    if (e.button === 0 && !onButton(e)) windowStartDragging(MAIN).catch(ignore);
  };
  const toggleMaximize = () => windowToggleMaximize(MAIN).catch(ignore);

  return (
    <header
      className="titlebar"
      data-drag-region
      onMouseDown={drag}
      onDoubleClick={(e) => !onButton(e) && toggleMaximize()}
    >
      <div className="titlebar-brand">
        <ZeltLogo />
        <span className="titlebar-title">Zelt</span>
      </div>
      <div className="titlebar-center">
        <button className="quick-ask" onClick={() => sendPageEvent(PAGE_EVENTS.openQuickAsk)}>
          <span>Quick Ask</span>
          <kbd>Ctrl K</kbd>
        </button>
      </div>
      <div className="titlebar-end">
        <div className="titlebar-tools">
          <ToolButton tip="Toggle Sidebar (Ctrl B)" pressed={sidebarOpen} onClick={() => ui().toggleSidebar()}>
            <SidebarIcon />
          </ToolButton>
          <ToolButton tip="Toggle Main Window" pressed={mainOpen} onClick={() => ui().toggleMainWindow()}>
            <MainWindowIcon />
          </ToolButton>
          <ToolButton tip="Toggle Chat (Ctrl L)" pressed={chatOpen} onClick={() => ui().toggleChatPanel()}>
            <ChatIcon />
          </ToolButton>
          <ToolButton tip="Settings" onClick={() => useSettingsStore.getState().openSettings()}>
            <SettingsIcon />
          </ToolButton>
        </div>
        <div className="titlebar-buttons">
          <button aria-label="Minimize" title="Minimize" onClick={() => windowMinimize(MAIN).catch(ignore)}>
            <MinimizeIcon />
          </button>
          <button
            aria-label={maximized ? "Restore" : "Maximize"}
            title={maximized ? "Restore" : "Maximize"}
            onClick={toggleMaximize}
          >
            {maximized ? <RestoreIcon /> : <MaximizeIcon />}
          </button>
          <button aria-label="Close" title="Close" className="close" onClick={() => windowClose(MAIN).catch(ignore)}>
            <CloseIcon />
          </button>
        </div>
      </div>
    </header>
  );
}
