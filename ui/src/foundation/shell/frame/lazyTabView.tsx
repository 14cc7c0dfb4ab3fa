// A tab's view whose code is a chunk of its own, fetched when a tab of its
// kind first shows, so that the window's start reads and runs none of it.
// Until the chunk is in, the view's place shows the view's own loading line.
import { lazy, Suspense, type ComponentType, type ReactNode } from "react";

import type { Tab } from "../../stores/tabStore";

type TabView = ComponentType<{ tab: Tab }>;

export function lazyTabView(load: () => Promise<TabView>, loading: ReactNode): TabView {
  const View = lazy(async () => ({ default: await load() }));
  return function LazyTabView({ tab }: { tab: Tab }) {
    return (
      <Suspense fallback={loading}>
        <View tab={tab} />
      </Suspense>
    );
  };
}
