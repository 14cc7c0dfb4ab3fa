import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../foundation/native/fakeBridge";
import { useTabStore } from "../foundation/stores/tabStore";
import { loadMathRenderer } from "./maths/mathRenderer";
import { MATH_WARNING } from "./maths/renderMath";
import { MarkdownContent } from "./MarkdownContent";

let fake: FakeBridge;
beforeEach(() => {
  fake = installFakeBridge().on("plugin:shell|open", () => null);
  useTabStore.setState({ tabs: [], activeTabId: null });
});
afterEach(() => {
  uninstallFakeBridge();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const show = (content: string, linkifyCitations = false) =>
  render(<MarkdownContent content={content} linkifyCitations={linkifyCitations} />).container;

describe("links in rendered text", () => {
  it("a web link goes to the system opener and the window stays where it is", async () => {
    show("Read [the site](https://example.org/a) first.");
    const where = window.location.href;
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    await act(async () => {
      screen.getByRole("link", { name: "the site" }).dispatchEvent(click);
    });
    expect(click.defaultPrevented).toBe(true);
    expect(window.location.href).toBe(where);
    expect(fake.callsOf("plugin:shell|open").map((c) => c.args)).toEqual([{ path: "https://example.org/a" }]);
  });

  it.each([
    ["notes/a.md", { id: "ws-notes/a.md", type: "workspace-file", entityId: "notes/a.md", title: "a.md" }],
    ["figures/plot%20one.png", { id: "ws-figures/plot one.png", type: "workspace-view", entityId: "figures/plot one.png", title: "plot one.png" }],
  ])("a relative link %s opens its workspace tab", async (target, tab) => {
    show(`See [it](${target}).`);
    await userEvent.click(screen.getByRole("link", { name: "it" }));
    expect(useTabStore.getState().tabs).toEqual([{ ...tab, isPreview: false, isDirty: false }]);
    expect(fake.calls).toEqual([]);
  });

  it("a relative link that climbs out of the workspace opens nothing", async () => {
    show("See [it](../../other/x.md).");
    await userEvent.click(screen.getByRole("link", { name: "it" }));
    expect(useTabStore.getState().tabs).toEqual([]);
  });

  it("#name scrolls to the heading of that name inside the text", async () => {
    const scrolled: Element[] = [];
    Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
      scrolled.push(this);
    });
    show("# Pump Overview\n\nText.\n\n## Seal kit\n\n[to the seals](#seal-kit)");
    await userEvent.click(screen.getByRole("link", { name: "to the seals" }));
    expect(scrolled.map((e) => e.textContent)).toEqual(["Seal kit"]);
  });

  it("a target of another scheme keeps only the link's text", () => {
    const root = show("[run](javascript:alert(1)) [page](data:text/html,x) [ok](notes/a.md)");
    expect([...root.querySelectorAll("a")].map((a) => a.getAttribute("href"))).toEqual(["notes/a.md"]);
    expect(root.textContent).toBe("run page ok");
  });
});

describe("hostile text", () => {
  it("raw HTML shows as written and makes no element or handler", () => {
    const hostile = [
      "<script>window.hit = 1</script>",
      "",
      "Look <img src=x onerror=\"window.hit = 2\"> here",
      "",
      '<a href="javascript:window.hit = 3">click</a>',
    ].join("\n");
    const root = show(hostile);
    expect(root.querySelectorAll("script, img, a").length).toBe(0);
    expect([...root.querySelectorAll("*")].some((el) => [...el.attributes].some((a) => a.name.startsWith("on")))).toBe(false);
    expect(root.textContent).toContain("<script>window.hit = 1</script>");
    expect(root.textContent).toContain('<img src=x onerror="window.hit = 2">');
  });
});

describe("index links and citations", () => {
  it("an index link is a chip outside code and stays as written inside code or an open fence", async () => {
    const root = show("Open [[index:beam-column]] or `[[index:beam-column]]`.\n\n```\n[[index:beam-column]]");
    const chip = screen.getByRole("button", { name: "beam column" });
    expect(root.querySelectorAll("code")[0].textContent).toBe("[[index:beam-column]]");
    expect(root.querySelector("pre")!.textContent).toBe("[[index:beam-column]]");
    await userEvent.hover(chip);
    expect(screen.getByRole("tooltip").textContent).toBe("Open the beam-column sub-index");
    await userEvent.click(chip);
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.type, t.title])).toEqual([["system-index", "system-index", "System Index"]]);
  });

  it("citations become chips only with the flag", () => {
    const text = "The pump runs dry [Source: Pump manual].";
    expect(show(text).textContent).toBe(text);
    expect(screen.queryByRole("button")).toBeNull();
    show(text, true);
    expect(screen.getByRole("button", { name: "[Source: Pump manual]" })).toBeTruthy();
  });
});

describe("maths", () => {
  // KaTeX is fetched when the first formula is drawn; these cases draw it at once.
  beforeAll(() => loadMathRenderer());

  it("a formula KaTeX cannot read shows in the error colour with the error as its title, and the text around it stays", () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const root = show("Before $\\undefinedcommand$ after, and $x^2$.");
    const red = [...root.querySelectorAll<HTMLElement>(".katex-html [style]")].filter((el) => el.style.color === "rgb(204, 0, 0)");
    expect(red.at(-1)!.textContent).toBe("\\undefinedcommand");
    expect(red.at(-1)!.closest<HTMLElement>("[title]")!.title).toMatch(/Undefined control sequence: \\undefinedcommand/);
    expect(root.textContent).toMatch(/^Before .* after, and .*\.$/);
    expect(root.querySelectorAll(".katex").length).toBe(2);
  });

  it("a formula that fails in both tries shows its source in a katex-error span in #cc0000 with the error as its title", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const katex = (await import("katex")).default;
    vi.spyOn(katex, "renderToString").mockImplementation(() => {
      throw new Error("out of memory");
    });
    const root = show("Before $x+1$ after.");
    const error = root.querySelector<HTMLElement>(".katex-error")!;
    expect([error.textContent, error.style.color, error.title]).toEqual(["x+1", "rgb(204, 0, 0)", "out of memory"]);
    expect(root.textContent).toBe("Before x+1 after.");
  });

  it("a formula that only strict mode refuses renders on the second try and warns once", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const root = show("Accent $é$ here.");
    expect(root.querySelector(".katex-error")).toBeNull();
    expect(root.querySelector(".katex")!.textContent).toContain("é");
    expect(warn.mock.calls.filter((c) => c[0] === MATH_WARNING).length).toBe(1);
  });
});

describe("table copy", () => {
  const TABLE = "| Part | Torque | Note |\n|:--|--:|---|\n| Bolt  A | 12 Nm | dry |\n| Bolt B | 9 Nm | oiled |";

  it("copies tab-separated text, Markdown with Shift, and shows the check mark for 1.5 s", async () => {
    vi.useFakeTimers();
    const written: string[] = [];
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { writeText: async (text: string) => void written.push(text) },
    });
    show(TABLE);
    const button = screen.getByRole("button", { name: /Copy table as TSV/ });
    await act(async () => void fireEvent.click(button));
    await act(async () => void fireEvent.click(button, { shiftKey: true }));
    expect(written).toEqual([
      "Part\tTorque\tNote\nBolt A\t12 Nm\tdry\nBolt B\t9 Nm\toiled",
      "| Part | Torque | Note |\n| --- | --- | --- |\n| Bolt A | 12 Nm | dry |\n| Bolt B | 9 Nm | oiled |",
    ]);
    expect(screen.getByRole("img", { name: "Copied" })).toBeTruthy();
    await act(async () => void vi.advanceTimersByTime(1499));
    expect(screen.queryByRole("img", { name: "Copied" })).not.toBeNull();
    await act(async () => void vi.advanceTimersByTime(1));
    expect(screen.queryByRole("img", { name: "Copied" })).toBeNull();
  });

  it("logs a failed copy", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    Object.defineProperty(navigator, "clipboard", {
      configurable: true,
      value: { writeText: async () => Promise.reject(new Error("denied")) },
    });
    show(TABLE);
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: /Copy table as TSV/ })));
    expect(warn.mock.calls.map((c) => c[0])).toEqual(["[MarkdownContent] table copy failed:"]);
  });
});
