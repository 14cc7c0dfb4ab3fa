// markdown-it's flat token stream as a tree: each opening token holds what
// lies before its closing one.
import type { Token } from "markdown-it";

export interface TokenNode {
  token: Token;
  children: TokenNode[];
}

export function tokenTree(tokens: readonly Token[]): TokenNode[] {
  const root: TokenNode[] = [];
  const open: TokenNode[][] = [root];
  for (const token of tokens) {
    const here = open[open.length - 1];
    if (token.nesting === 1) {
      const node = { token, children: [] };
      here.push(node);
      open.push(node.children);
    } else if (token.nesting === -1) {
      if (open.length > 1) open.pop();
    } else here.push({ token, children: [] });
  }
  return root;
}

/** The plain text of a node's inline content (for anchors and alternative texts). */
export function plainText(nodes: readonly TokenNode[]): string {
  return nodes
    .map(({ token, children }) => {
      if (token.type === "inline") return plainText(tokenTree(token.children ?? []));
      if (token.type === "image") return plainText(tokenTree(token.children ?? []));
      if (token.children?.length) return plainText(tokenTree(token.children));
      return token.type === "text" || token.type === "code_inline" ? token.content : plainText(children);
    })
    .join("");
}
