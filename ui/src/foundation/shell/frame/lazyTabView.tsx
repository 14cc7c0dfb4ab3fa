// A tab's view whose code is a chunk of its own, fetched when a tab of its
// kind first shows, so that the window's start reads and runs none of it.
// Until the chunk is in, the view's place shows the view's own loading line;
// once it is in, every later tab of the kind shows the view at once.
import { useEffect, useState, type ComponentType, type ReactNode } from "react";

import type { Tab } from "../../stores/tabStore";

type TabView = ComponentType<{ tab: Tab }>;

/** The view, and its chunk fetched ahead of its first showing (tests draw it at once after). */
export type LazyTabView = TabView & { preload: () => Promise<unknown> };

export function lazyTabView(load: () => Promise<TabView>, loading: ReactNode): LazyTabView {
  let loaded: TabView | null = null;
  let loadingView: Promise<TabView> | null = null;
  const fetchView = () => (loadingView ??= load().then((view) => (loaded = view)));
  function LazyTabView({ tab }: { tab: Tab }) {
    const [View, setView] = useState<TabView | null>(() => loaded);
    useEffect(() => {
      if (View) return;
      let live = true;
      void fetchView().then((view) => live && setView(() => view));
      return () => {
        live = false;
      };
    }, [View]);
    return View ? <View tab={tab} /> : <>{loading}</>;
  }
  return Object.assign(LazyTabView, { preload: fetchView });
}
