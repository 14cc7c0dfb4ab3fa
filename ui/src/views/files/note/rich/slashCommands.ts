// Typing "/" opens the slash menu: the suggestion plugin follows the typed
// text and hands the menu's state to the editor's view, which draws it; the
// keys move through the list round its ends, Enter applies, Escape closes.
import { Extension, type Editor, type Range } from "@tiptap/core";
import { PluginKey } from "@tiptap/pm/state";
import Suggestion, { exitSuggestion } from "@tiptap/suggestion";

import { slashItemsFor, stepChoice, type SlashItem } from "./slashItems";

export interface SlashMenuState {
  items: SlashItem[];
  chosen: number;
  caret: { left: number; top: number; bottom: number } | null;
  choose: (item: SlashItem) => void;
}

export interface SlashCommandOptions {
  onMenu: (menu: SlashMenuState | null) => void;
}

const SLASH_KEY = new PluginKey("slashCommands");

export const SlashCommands = Extension.create<SlashCommandOptions>({
  name: "slashCommands",

  addOptions() {
    return { onMenu: () => {} };
  },

  addProseMirrorPlugins() {
    const { onMenu } = this.options;
    let menu: SlashMenuState | null = null;
    let run: ((item: SlashItem) => void) | null = null;
    const show = (next: SlashMenuState | null) => {
      menu = next;
      onMenu(next);
    };
    const caretOf = (rect: (() => DOMRect | null) | null | undefined) => {
      const r = rect?.();
      return r ? { left: r.left, top: r.top, bottom: r.bottom } : null;
    };
    return [
      Suggestion<SlashItem, SlashItem>({
        editor: this.editor,
        pluginKey: SLASH_KEY,
        char: "/",
        items: ({ query }) => slashItemsFor(query),
        command: ({ editor, range, props }: { editor: Editor; range: Range; props: SlashItem }) => props.run(editor, range),
        render: () => ({
          onStart: (props) => {
            run = props.command;
            show({ items: slashItemsFor(props.query), chosen: 0, caret: caretOf(props.clientRect), choose: (item) => run?.(item) });
          },
          // The plugin fetches its items after a turn; the list is known at once, so it never flickers empty.
          onUpdate: (props) => {
            run = props.command;
            const items = slashItemsFor(props.query);
            const same = menu !== null && menu.items.length === items.length && menu.items.every((item, i) => item === items[i]);
            show({ items, chosen: same ? menu!.chosen : 0, caret: caretOf(props.clientRect), choose: (item) => run?.(item) });
          },
          onExit: () => {
            run = null;
            show(null);
          },
          onKeyDown: ({ event, view }) => {
            if (!menu) return false;
            if (event.key === "ArrowDown" || event.key === "ArrowUp") {
              show({ ...menu, chosen: stepChoice(menu.chosen, event.key === "ArrowDown" ? 1 : -1, menu.items.length) });
              return true;
            }
            if (event.key === "Enter") {
              const item = menu.items[menu.chosen];
              if (!item) return false;
              run?.(item);
              return true;
            }
            if (event.key === "Escape") {
              exitSuggestion(view, SLASH_KEY);
              show(null);
              return true;
            }
            return false;
          },
        }),
      }),
    ];
  },
});
