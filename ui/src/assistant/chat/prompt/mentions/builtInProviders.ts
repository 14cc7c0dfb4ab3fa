// The mention providers for knowledge nodes (an open document tab asks the
// same provider with the document's id, which names no node), workspace
// files (read only through the workspace client, in the current space) and
// cases.
import { bridgeDb } from "../../../../foundation/data";
import { wsRead } from "../../../../foundation/workspace";
import { getInvestigation } from "../../../cases";
import type { Investigation } from "../../../cases";
import { checkBox, citationText, percent, statusText } from "../../../cases/prompt/caseText";
import { registerMentionProvider, type MentionChunk, type MentionProvider } from "./mentionProviders";

async function nodeOf(id: string, space: string) {
  return bridgeDb
    .selectFrom("kb_nodes")
    .select(["title", "node_type", "content"])
    .where("id", "=", id)
    .where("org_id", "=", space)
    .executeTakeFirst();
}

const knowledgeNode: MentionProvider = {
  async getContext(id, space) {
    const node = await nodeOf(id, space);
    return node ? { title: `KB: ${node.title}`, content: `${node.title}\nType: ${node.node_type}\n${node.content ?? ""}` } : null;
  },
  async getSummary(id, space) {
    const node = await nodeOf(id, space);
    return node ? `${node.title} (${node.node_type})` : null;
  },
};

const fileName = (path: string) => path.split("/").filter(Boolean).pop() ?? path;

const workspaceFile: MentionProvider = {
  async getContext(path, space) {
    const file = await wsRead(path, space);
    return { title: `Workspace: ${fileName(path)}`, content: `File: ${path}\n${file.content}` };
  },
  async getSummary(path) {
    return path;
  },
};

export function caseMentionText(c: Investigation): string {
  const lines = [`Title: ${c.title}`, `Status: ${statusText(c)}`];
  if (c.findings.length > 0) {
    lines.push("Findings:");
    c.findings.forEach((f, i) => lines.push(`${i + 1}. ${f.text}${citationText(f)}`));
  }
  if (c.hypotheses.length > 0) {
    lines.push("Hypotheses:");
    c.hypotheses.forEach((h) => lines.push(`- ${h.claim} (${percent(h)})${h.causal_chain ? ` | chain: ${h.causal_chain}` : ""}`));
  }
  if (c.steps.length > 0) {
    lines.push("Diagnostic steps:");
    c.steps.forEach((s) => lines.push(`- ${checkBox(s)} ${s.step}`));
  }
  if (c.conclusion.trim() !== "") lines.push(`Conclusion: ${c.conclusion}`);
  return lines.join("\n");
}

async function caseOf(id: string, space: string): Promise<Investigation | null> {
  const c = await getInvestigation(id);
  return c && c.orgId === space ? c : null;
}

const investigation: MentionProvider = {
  async getContext(id, space): Promise<MentionChunk | null> {
    const c = await caseOf(id, space);
    return c ? { title: `Case: ${c.title}`, content: caseMentionText(c) } : null;
  },
  async getSummary(id, space) {
    const c = await caseOf(id, space);
    return c ? `${c.title} (${statusText(c)})` : null;
  },
};

export function registerBuiltInMentionProviders(): void {
  registerMentionProvider("kb-node", knowledgeNode);
  registerMentionProvider("kb-document", knowledgeNode);
  registerMentionProvider("workspace-file", workspaceFile);
  registerMentionProvider("investigation", investigation);
}
