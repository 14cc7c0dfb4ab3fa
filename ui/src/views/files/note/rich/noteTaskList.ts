// Task lists that keep whether they were written tight, with nested items.
// The list rule joins the editor's parser once (its library would add it again
// on every read).
import TaskItem from "@tiptap/extension-task-item";
import TaskList from "@tiptap/extension-task-list";
import type { MarkdownIt } from "markdown-it";
import taskLists from "markdown-it-task-lists";

const withTaskLists = new WeakSet<MarkdownIt>();

export const NoteTaskList = TaskList.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      tight: {
        default: true,
        parseHTML: (element: HTMLElement) => element.getAttribute("data-tight") === "true" || !element.querySelector("p"),
        renderHTML: (attributes: Record<string, unknown>) => (attributes.tight ? { "data-tight": "true" } : {}),
      },
    };
  },
  addStorage() {
    return {
      markdown: {
        serialize(state: { renderList: (node: unknown, delim: string, first: () => string) => void }, node: unknown) {
          state.renderList(node, "  ", () => "- ");
        },
        parse: {
          setup(md: MarkdownIt) {
            if (withTaskLists.has(md)) return;
            withTaskLists.add(md);
            md.use(taskLists);
          },
          updateDOM(element: HTMLElement) {
            for (const list of element.querySelectorAll(".contains-task-list")) list.setAttribute("data-type", "taskList");
          },
        },
      },
    };
  },
});

export const NoteTaskItem = TaskItem.configure({ nested: true });
