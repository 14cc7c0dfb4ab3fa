// The start page until a feature mounts its own for the welcome tab: who and
// where this installation is, and in a team space what teammates did.
import { mountedStartPageNews } from "./frameSlots";
import { InstallationFacts } from "./InstallationFacts";

export function WelcomeView() {
  const News = mountedStartPageNews();
  return (
    <div className="welcome">
      <h1>Zelt</h1>
      <p className="muted">Knowledge base for semiconductor equipment engineering teams</p>
      <InstallationFacts />
      {News && <News />}
    </div>
  );
}
