// One line of the invite forms: the person's account or address, and the
// button that sends it. Enter sends too.
import { useState, type FormEvent } from "react";

export interface InviteFieldProps {
  label: string;
  submit: string;
  busy: boolean;
  onSubmit: (who: string) => Promise<boolean>;
}

export function InviteField({ label, submit, busy, onSubmit }: InviteFieldProps) {
  const [who, setWho] = useState("");
  const send = async (e: FormEvent) => {
    e.preventDefault();
    const typed = who.trim();
    if (typed === "" || busy) return;
    if (await onSubmit(typed)) setWho("");
  };
  return (
    <form className="invite-field" onSubmit={(e) => void send(e)}>
      <input
        className="space-form-field"
        value={who}
        placeholder={label}
        aria-label={label}
        autoComplete="off"
        spellCheck={false}
        disabled={busy}
        onChange={(e) => setWho(e.target.value)}
      />
      <button type="submit" className="button" disabled={busy || who.trim() === ""}>
        {submit}
      </button>
    </form>
  );
}
