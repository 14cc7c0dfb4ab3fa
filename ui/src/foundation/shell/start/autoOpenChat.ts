// The chat opens by itself once, when the first document of a space has been
// read. Nothing here may disturb the reading that calls it.
import { bridgeDb, inSpace } from "../../data";
import { useOnboardingStore } from "../../stores/onboardingStore";
import { useUIStore } from "../../stores/uiStore";

export async function maybeAutoOpenChat(spaceId: string): Promise<void> {
  try {
    if (useOnboardingStore.getState().chatAutoOpened) return;
    const documents = await bridgeDb
      .selectFrom("kb_documents")
      .select("id")
      .where((eb) => inSpace(eb, "org_id", spaceId))
      .limit(2)
      .execute();
    if (documents.length === 1) useUIStore.getState().setChatPanelOpen(true);
    useOnboardingStore.getState().markChatAutoOpened();
  } catch {
    // The chat stays as it is.
  }
}
