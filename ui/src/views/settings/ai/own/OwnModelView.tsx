// The user's own model server: address and key with their warnings, the model
// (found on the server or typed; left empty, "Connect and check" takes the
// first the server lists), the settings for company servers, and "Connect and
// check" with the check's verdict in its colour.
import { useState } from "react";

import { errorText, ownModelForget } from "../../../../foundation/native";
import { useSettingsStore } from "../../../../foundation/stores/settingsStore";
import { hostedModelsAvailable } from "../../../../model";
import { readOwnModelState, type MaxTokensField, type OwnModelState } from "../../../../model/own/ownModelConfig";
import { stopOwnModelCheck } from "../../../../ownModelCheck";
import { hostOf, isUnencryptedRemote, savedAddress } from "./addressRules";
import { connectAndCheck, type CheckVerdict, type ConnectPhase } from "./connectAndCheck";
import { findModels } from "./findModels";
import * as T from "./ownModelTexts";

interface Props {
  state: OwnModelState;
  onState: (state: OwnModelState) => void;
}

export function OwnModelView({ state, onState }: Props) {
  const stored = state.config;
  const [address, setAddress] = useState(stored?.base_url ?? "");
  const [key, setKey] = useState("");
  const [model, setModel] = useState(stored?.model ?? "");
  const [models, setModels] = useState<string[] | null>(null);
  const [windows, setWindows] = useState<Record<string, number>>({});
  const [finding, setFinding] = useState(false);
  const [findFailure, setFindFailure] = useState<string | null>(null);
  const [more, setMore] = useState(false);
  const [maxTokensField, setMaxTokensField] = useState<MaxTokensField>(stored?.max_tokens_field ?? "max_tokens");
  const [vision, setVision] = useState(stored?.vision === true);
  const [phase, setPhase] = useState<ConnectPhase | null>(null);
  const [verdict, setVerdict] = useState<CheckVerdict | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const addressChanged = stored !== null && savedAddress(address) !== stored.base_url;
  const keyKept = state.has_key && stored !== null && !addressChanged;

  /** The models the server lists, shown in the choice; the model chosen then, or null when none was found. */
  const find = async (): Promise<{ model: string; windows: Record<string, number> } | null> => {
    setFinding(true);
    setFindFailure(null);
    const found = await findModels(address, key);
    setFinding(false);
    if ("failure" in found) {
      setFindFailure(found.failure);
      return null;
    }
    setModels(found.models);
    setWindows((known) => ({ ...known, ...found.windows }));
    const chosen = found.models.includes(model) ? model : found.models[0];
    setModel(chosen);
    return { model: chosen, windows: found.windows };
  };

  const connect = async () => {
    setFailure(null);
    setVerdict(null);
    // No model typed: the server is asked which it has, as "Find models" asks.
    let name = model;
    let known = windows;
    if (model.trim() === "") {
      const found = await find();
      if (!found) return;
      name = found.model;
      known = { ...windows, ...found.windows };
    }
    try {
      const result = await connectAndCheck({ address, key, model: name, maxTokensField, vision }, stored, known, (next, saved) => {
        setPhase(next);
        if (saved) {
          setKey("");
          onState(saved);
        }
      });
      setVerdict(result);
      readOwnModelState().then(onState, () => {});
    } catch (e) {
      setFailure(errorText(e));
    } finally {
      setPhase(null);
    }
  };

  const forget = async () => {
    setFailure(null);
    try {
      await ownModelForget();
    } catch (e) {
      return setFailure(errorText(e));
    }
    const settings = useSettingsStore.getState();
    if (settings.useOwnModel) settings.updateSettings({ useOwnModel: false });
    setAddress("");
    setKey("");
    setModel("");
    setModels(null);
    setVerdict(null);
    onState({ config: null, has_key: false });
  };

  const busy = phase !== null || finding;
  const hosted = hostedModelsAvailable();
  const connectLabel = phase === "saving" ? "Saving" : phase === "checking" ? "Checking the model" : stored ? "Save and check again" : "Connect and check";

  return (
    <div className="own-model">
      <p className="own-model-lead">
        {stored ? T.connectedLead(stored.model, hostOf(stored.base_url)) : hosted ? T.UNCONFIGURED_LEAD : T.UNCONFIGURED_LEAD_OWN_ONLY}
      </p>

      <label className="settings-field">
        <span>Address</span>
        <input value={address} placeholder={T.DEFAULT_ADDRESS} spellCheck={false} onChange={(e) => setAddress(e.target.value)} />
      </label>
      {isUnencryptedRemote(address) && <p className="settings-warning">{T.UNENCRYPTED_WARNING}</p>}

      <label className="settings-field">
        <span>Key, only if the server needs one</span>
        <input
          type="password"
          autoComplete="off"
          value={key}
          placeholder={keyKept ? T.KEY_STORED_PLACEHOLDER : T.KEY_EMPTY_PLACEHOLDER}
          onChange={(e) => setKey(e.target.value)}
        />
      </label>
      {state.has_key && addressChanged && <p className="settings-warning">{T.KEY_FORGOTTEN_NOTICE}</p>}

      <div className="settings-field">
        <label htmlFor="own-model-name">Model</label>
        <div className="settings-actions">
          {models ? (
            <select id="own-model-name" value={model} onChange={(e) => setModel(e.target.value)}>
              {models.map((m) => (
                <option key={m} value={m}>
                  {m}
                </option>
              ))}
            </select>
          ) : (
            <input id="own-model-name" value={model} placeholder={T.MODEL_PLACEHOLDER} spellCheck={false} onChange={(e) => setModel(e.target.value)} />
          )}
          <button className="button" disabled={finding || busy} onClick={() => void find()}>
            {finding ? "Asking" : "Find models"}
          </button>
        </div>
        {findFailure && <p className="failed">{findFailure}</p>}
      </div>

      <button className="settings-link" onClick={() => setMore(!more)} aria-expanded={more}>
        {more ? "Fewer settings" : "More settings, for a company server"}
      </button>
      {more && (
        <div className="own-model-more">
          <label className="settings-field">
            <span>Output limit field</span>
            <select value={maxTokensField} onChange={(e) => setMaxTokensField(e.target.value as MaxTokensField)}>
              {T.OUTPUT_FIELDS.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
            <span className="settings-hint muted">{T.OUTPUT_FIELD_HINT}</span>
          </label>
          <label className="settings-check">
            <input type="checkbox" checked={vision} onChange={(e) => setVision(e.target.checked)} />
            <span>
              <span>{T.VISION_LABEL}</span>
              <span className="muted">{T.VISION_TEXT}</span>
            </span>
          </label>
        </div>
      )}

      <div className="settings-actions">
        <button className="button primary" disabled={busy} onClick={() => void connect()}>
          {connectLabel}
        </button>
        {phase === "checking" && (
          <button className="button" onClick={stopOwnModelCheck}>
            Stop the check
          </button>
        )}
        {stored && !busy && (
          <button className="button" onClick={() => void forget()}>
            Forget this connection
          </button>
        )}
      </div>
      {phase === "checking" && <p className="muted">{T.CHECKING_TEXT}</p>}
      {verdict && (
        <p className={`own-model-verdict tone-${verdict.tone}`} data-tone={verdict.tone} role="status">
          {verdict.text}
        </p>
      )}
      {failure && <p className="failed">{failure}</p>}

      {stored && (
        <div className="own-model-routes">
          <p>
            <strong>{T.OWN_ROUTE_LEAD}</strong>
            {hosted ? T.OWN_ROUTE_TEXT : T.OWN_ROUTE_ALL_TEXT}
          </p>
          <p>
            <strong>{hosted ? T.HOSTED_ROUTE_LEAD : T.NOWHERE_ELSE_LEAD}</strong>
            {hosted ? T.HOSTED_ROUTE_TEXT : T.NOWHERE_ELSE_TEXT}
          </p>
        </div>
      )}
    </div>
  );
}
