import { useEffect, useState } from "react";

import { dataDir, localIdentity, type LocalIdentity } from "./foundation/native/commands";
import { errorText } from "./foundation/native/errors";
import { TitleBar } from "./TitleBar";

type Loaded<T> = { state: "loading" } | { state: "ok"; value: T } | { state: "failed"; text: string };

function useNative<T>(read: () => Promise<T>): Loaded<T> {
  const [loaded, setLoaded] = useState<Loaded<T>>({ state: "loading" });
  useEffect(() => {
    let live = true;
    read().then(
      (value) => live && setLoaded({ state: "ok", value }),
      (e) => live && setLoaded({ state: "failed", text: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, [read]);
  return loaded;
}

function Value<T>({ loaded, show }: { loaded: Loaded<T>; show: (value: T) => string }) {
  if (loaded.state === "loading") return <span className="muted">Reading…</span>;
  if (loaded.state === "failed") return <span className="failed">{loaded.text}</span>;
  return <span>{show(loaded.value)}</span>;
}

/** The entry page until the application's views arrive: who and where this installation is. */
export function App() {
  const identity = useNative<LocalIdentity>(localIdentity);
  const folder = useNative<string>(dataDir);
  return (
    <div className="app">
      <TitleBar title="Zelt" />
      <main className="welcome">
        <h1>Zelt</h1>
        <p className="muted">Knowledge base for semiconductor equipment engineering teams</p>
        <dl>
          <dt>Installation</dt>
          <dd id="identity-id">
            <Value loaded={identity} show={(i) => i.id} />
          </dd>
          <dt>Signed in as</dt>
          <dd id="identity-login">
            <Value loaded={identity} show={(i) => i.login} />
          </dd>
          <dt>Data directory</dt>
          <dd id="data-dir">
            <Value loaded={folder} show={(d) => d} />
          </dd>
        </dl>
      </main>
    </div>
  );
}
