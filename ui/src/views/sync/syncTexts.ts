// The sync views' own sentences, kept together so the views and their tests
// read the same words. Typographic apostrophes stand where the texts have them.
import { isMachineMadeId } from "../../foundation/data";

/** Said of a laptop whose name is only a machine-made id (some computers are named by one). */
export const UNNAMED_LAPTOP = "Unnamed laptop";
/** A laptop's name as a person reads it. */
export const laptopName = (name: string | null | undefined): string => {
  const trimmed = (name ?? "").trim();
  return trimmed === "" || isMachineMadeId(trimmed) ? UNNAMED_LAPTOP : trimmed;
};

export const CHIP_TIP = "Sync of this space";
export const OTHER_SPACE_DOT = "Another of your spaces needs your attention";
export const OTHER_SPACE_NOTE = "Another of your spaces needs your attention. Switch to it to see why.";

export const NOT_CONNECTED_TEAM =
  "Give this team space one place to keep its memory, and the team joins it from their own Zelt. Zelt never sees it.";
export const NOT_CONNECTED_PERSONAL =
  "Keep Zelt the same on all your laptops. Your work is stored in a private space on your own GitHub account; Zelt never sees it.";
export const TEAM_HOSTS = "Whoever has access to the project there is in the space; the host keeps the list.";
export const ON_GITHUB = "A private repository on GitHub";
export const ON_GITLAB = "A private project on GitLab";
export const SOMEWHERE_ELSE = "Somewhere else";
export const SET_UP_ELSEWHERE = "Set up another way in Settings";

export const NOT_SYNCING_HTTP =
  "This space’s address starts with http://, which would send its token unprotected, so Zelt no longer syncs it.";
export const NOT_SYNCING_SHARE = "This space still points at a shared folder, which Zelt no longer syncs through.";
export const FIX_HTTP = "Connect it to the https:// address in Settings, under Sync.";
export const FIX_TEAM =
  "Connect it to a private project on GitLab or GitHub in Settings, under Sync; its people are then managed there. To leave it instead, open its members and choose Leave.";
export const FIX_PERSONAL = "Connect it to a private repository on GitHub or GitLab in Settings, under Sync.";
export const JOIN_HINT =
  "On another computer, open the space menu, choose Join a team space and paste this address. The account there needs access to the project.";

export const TEAM_SETTINGS_NOTE =
  "These settings sync the team space you are in, through its own repository. Your personal space has its own; switch to it to change those.";
export const SYNC_HINT_CONNECTED = "Keeps Zelt the same on all your laptops";
export const SYNC_HINT_NOT_CONNECTED = "Keep Zelt the same on all your laptops";
export const AUTO_OFF = 'Off: only "Sync now" in the bottom bar syncs.';
export const NEEDS_SIGN_IN_AGAIN = "Needs your sign-in again.";
export const SETTINGS_NOT_CONNECTED = "Your work is stored in a private space on your own GitHub account. Zelt never sees it.";
/** The same places in a build without GitHub sign-in: a repository of the user's own, by its address and a token. */
export const SETTINGS_NOT_CONNECTED_NO_GITHUB =
  "Sync keeps your work in a private git repository of your own, on GitHub, GitLab or another https host; Zelt never sees it. Connect it by its https address and a token.";
export const NOT_CONNECTED_PERSONAL_NO_GITHUB =
  "Keep Zelt the same on all your laptops, through a private git repository of your own. Zelt never sees it.";
export const CONNECT_IN_SETTINGS = "Connect a repository in Settings";
export const CONNECT_REPOSITORY = "Connect a repository";
export const REPOSITORY_LEAD =
  "The repository’s https address and a token that may read and write it: a GitHub personal access token (fine-grained, with read and write access to the repository’s contents) or a GitLab token with the write_repository scope.";

export const START_OVER_COPY = "Make this laptop a copy of what is in sync";
export const START_OVER_COPY_TEAM =
  "Make this laptop a copy of what is in sync? What this laptop holds of the team space goes: knowledge, machine model, cases, notes and files. Your chats stay. What is in sync stays as it is.";
export const START_OVER_COPY_PERSONAL =
  "Make this laptop a copy of what is in sync? Everything of yours on this laptop goes: knowledge, machine model, cases, chats, notes and files. What is in sync stays as it is.";
export const START_OVER_HERE = "Start the repository over from this laptop";
export const START_OVER_HERE_TEAM =
  "Start the team's repository over from this laptop? What is in sync is replaced by exactly what this laptop has, for everyone in the team. Each member's computer will ask, at its next sync, whether to become a copy of it or to add its own work.";
export const START_OVER_HERE_PERSONAL =
  "Start the repository over from this laptop? What is in sync is replaced by exactly what this laptop has. Your other laptops will ask, at their next sync, whether to become a copy of this one or to add their own work.";
export const START_OVER_NOTE_OWNER =
  "Making this laptop a copy changes only this laptop. Starting over changes the team's repository for everyone. Neither is undoable by itself; earlier versions stay in Versions.";
export const START_OVER_NOTE_MEMBER =
  "Making this laptop a copy changes only this laptop. Only an owner of the team space can start its repository over.";
export const START_OVER_NOTE_PERSONAL =
  "Two ways to make every laptop the same as one of them. Neither is undoable by itself; earlier versions stay in Versions.";
export const BUNDLE_LEAD = "Bundle: the same content in one zip file, for a laptop that cannot reach the repository";
// An author left empty: what the sync's commits are signed with instead.
export const authorNameFill = (machine?: string) =>
  machine && laptopName(machine) !== UNNAMED_LAPTOP ? `Left empty, commits are signed “Zelt on ${machine}”.` : "Left empty, commits are signed with this laptop’s name.";
export const AUTHOR_EMAIL_FILL = "Left empty, commits carry this laptop’s own sync address.";
export const TURN_OFF_QUESTION =
  "Turn sync off and forget this repository? Your work stays on this laptop, and the repository keeps what was already sent.";

export const GITHUB_TEXTS = {
  relink:
    "GitHub no longer accepts the stored sign-in. Sign in again; the repository and everything in it stay as they are.",
  signin: "Sign in with GitHub so Zelt can reach the team repository. Your account needs access to it.",
  connect: "Sign in and Zelt creates a private repository in your account, then keeps your laptops in step.",
} as const;
export const GITHUB_BUTTONS = {
  connect: "Continue with GitHub",
  relink: "Sign in with GitHub again",
  signin: "Sign in with GitHub",
} as const;
export const GITHUB_NOT_CONFIGURED = "GitHub sign-in is not configured in this build.";
export const GITHUB_CODE_HINT = "Paste it on GitHub. Zelt continues by itself.";
export const GITHUB_EXPIRED = "The code expired. Start again.";

export const OTHER_HOST_LEAD =
  "Another host you own, over https with a token: GitLab, Azure DevOps, Bitbucket or Gitea. A team space lives on GitLab or GitHub, where its people are managed.";
export const OTHER_HOST_URL_HINT = "The repository must be private. Zelt checks with GitHub and GitLab and refuses a public one.";
export const OTHER_HOST_TOKEN_HINT =
  "Stored in this computer's keychain, never in the repository. GitLab expects the user name oauth2; GitHub accepts any.";
export const OTHER_HOST_TOKEN_PLACEHOLDER = "A token with read and write access to this repository";
export const OTHER_HOST_URL_PLACEHOLDER = "https://git.example.com/you/zelt-sync.git";

export const GITLAB_EXAMPLE_SERVER = "https://gitlab.example.com";
export const GITLAB_CONNECT_TEXT =
  "Zelt makes a private project on GitLab for this team space and keeps everyone's Zelt in step with it. Your company's own GitLab works too.";
export const GITLAB_ADDRESS_REFUSED = `The server's address only, starting with https://, like ${GITLAB_EXAMPLE_SERVER}`;

export const JOIN_REPLACE_QUESTION =
  "Use what is in sync and drop this laptop's own copies? This laptop's manuals, knowledge notes and machine model are replaced by the ones in sync. Cases, chats and notes here stay and are combined.";
export const JOIN_REPLACE_HINT = "Right when both laptops read the same manuals. Cases, chats and notes here are kept.";
export const JOIN_ADD_HINT = "Right when this laptop's knowledge is different. Both stay, including anything read twice.";

export const DUPLICATE_LEAD = "The same file, two sets of knowledge. Keep one; what refers to the other moves to the matching nodes.";
export const DUPLICATE_QUESTION =
  "Keep the chosen read and remove the other one? Its nodes go, on every laptop. References move where a matching node exists; the rest are dropped as listed.";

export const ONLY_BOOKKEEPING = "Only bookkeeping.";
