import { describe, expect, it } from "vitest";

import {
  errorText,
  isCredentialError,
  isInvitationClosed,
  isNotFound,
  isNotText,
  isStoppedByUser,
  isTooLarge,
  needsApiScope,
  tooLargeMegabytes,
} from "./errors";

describe("errorText", () => {
  it.each([
    ["Database error: no such table: x", "Database error: no such table: x"],
    [{ message: "from an object" }, "from an object"],
    [new Error("thrown"), "thrown"],
    [42, "Something went wrong"],
    [null, "Something went wrong"],
    [undefined, "Something went wrong"],
    [{ code: 1 }, "Something went wrong"],
  ])("%j gives %j", (input, text) => {
    expect(errorText(input)).toBe(text);
  });
});

describe("failure matchers", () => {
  it.each([
    [isCredentialError, "GitHub rejected the stored sign-in.", true],
    [isCredentialError, "AUTHENTICATION FAILED for host", true],
    [isCredentialError, "The host refused the credentials", true],
    [isCredentialError, "This space needs your sign-in", true],
    [isCredentialError, "No token is stored for GitLab", true],
    [isCredentialError, "The credentials were rejected", true],
    [isCredentialError, "network unreachable", false],
    [isStoppedByUser, "stopped: the user pressed Stop", true],
    [isStoppedByUser, "stopped: the user PRESSED STOP", false],
    [isTooLarge, "data.csv is too large: 12 MB", true],
    [isNotText, "stream did not contain valid UTF-8", true],
    [isNotText, "The file is Binary", true],
    [isNotText, "not found", false],
    // As the native side sends it, after the kind's prefix, and as the fakes of the tests did.
    [isNotFound, "Not found: File not found: space/notes/a.md", true],
    [isNotFound, "File not found: space/notes/a.md", true],
    [isNotFound, "Not found: Session not found", false],
    [isInvitationClosed, "The invitation is No Longer Open", true],
    [needsApiScope, "GitLab needs a token with the API scope", true],
    [needsApiScope, "GitLab refused", false],
  ] as const)("%o on %j", (matcher, text, expected) => {
    expect(matcher(text)).toBe(expected);
  });

  it("reads the megabytes of a too-large refusal", () => {
    expect(tooLargeMegabytes("data.csv is too large: 12 MB")).toBe(12);
    expect(tooLargeMegabytes("too large")).toBeNull();
  });
});
