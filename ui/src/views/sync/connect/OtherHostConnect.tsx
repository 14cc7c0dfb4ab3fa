// Connecting a space to a repository on another https host with a token:
// "Test" tries the address first, then "Connect and sync" connects and runs
// the first sync. The token goes only into those two commands; the field is
// emptied as soon as it went to the connect.
import { useState } from "react";

import { errorText, gitSyncConnect, gitSyncTest, type RepositoryTest } from "../../../foundation/native";
import { DEFAULT_GIT_CONFIG } from "../../../sync/gitConfig";
import { ErrorLine, Field, SecretField } from "../parts";
import {
  OTHER_HOST_LEAD,
  OTHER_HOST_TOKEN_HINT,
  OTHER_HOST_TOKEN_PLACEHOLDER,
  OTHER_HOST_URL_HINT,
  OTHER_HOST_URL_PLACEHOLDER,
} from "../syncTexts";
import { settleConnect } from "./connectResult";

export function OtherHostConnect({ space, onDone, lead = OTHER_HOST_LEAD }: { space: string; onDone?: () => void; lead?: string }) {
  const [remote, setRemote] = useState("");
  const [branch, setBranch] = useState("main");
  const [username, setUsername] = useState("");
  const [token, setToken] = useState("");
  const [test, setTest] = useState<RepositoryTest | null>(null);
  const [testing, setTesting] = useState(false);
  const [connecting, setConnecting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // A test answers for the address it tried; a changed field asks again.
  const edit = (set: (v: string) => void) => (value: string) => {
    set(value);
    setTest(null);
  };

  async function runTest() {
    setTesting(true);
    setError(null);
    try {
      setTest(await gitSyncTest({ remote: remote.trim(), branch: branch.trim() || "main", username: username.trim(), token }));
    } catch (e) {
      setTest(null);
      setError(errorText(e));
    } finally {
      setTesting(false);
    }
  }

  async function connect() {
    setConnecting(true);
    setError(null);
    const typed = token;
    setToken("");
    try {
      const config = {
        ...DEFAULT_GIT_CONFIG,
        include: { ...DEFAULT_GIT_CONFIG.include },
        remote: remote.trim(),
        transport: "https",
        branch: branch.trim() || "main",
        username: username.trim(),
      };
      const result = await gitSyncConnect({ org_id: space, config, token: typed });
      await settleConnect(space, result);
      onDone?.();
    } catch (e) {
      setError(errorText(e));
      // A first sync that failed leaves the space connected: the page reads
      // it again and shows the connection with its failure.
      onDone?.();
    } finally {
      setConnecting(false);
    }
  }

  const isPublic = test?.visibility === "public";
  const testFailed = test !== null && (!test.reachable || isPublic);
  const canConnect = remote.trim() !== "" && token.trim() !== "" && !isPublic && !connecting && !testing;

  return (
    <div className="sync-signin">
      <p>{lead}</p>
      <Field label="Repository URL" value={remote} placeholder={OTHER_HOST_URL_PLACEHOLDER} hint={OTHER_HOST_URL_HINT} onChange={edit(setRemote)} />
      <div className="sync-field-row">
        <Field label="Branch" value={branch} onChange={edit(setBranch)} />
        <Field label="User name" value={username} placeholder="git" onChange={edit(setUsername)} />
      </div>
      <SecretField
        label="Access token"
        value={token}
        placeholder={OTHER_HOST_TOKEN_PLACEHOLDER}
        hint={OTHER_HOST_TOKEN_HINT}
        onChange={edit(setToken)}
      />
      {test && (
        <div className={testFailed ? "sync-test failed" : "sync-test"} role="status">
          <p>{test.message}</p>
          {test.visibility_note && <p>{test.visibility_note}</p>}
        </div>
      )}
      <ErrorLine text={error} />
      <div className="sync-actions">
        <button className="button" disabled={remote.trim() === "" || testing || connecting} onClick={() => void runTest()}>
          {testing ? "Testing" : "Test"}
        </button>
        <button className="button primary" disabled={!canConnect} onClick={() => void connect()}>
          {connecting ? "Connecting and syncing" : "Connect and sync"}
        </button>
      </div>
    </div>
  );
}
