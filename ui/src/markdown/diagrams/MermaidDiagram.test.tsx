import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// jsdom cannot lay SVG out, so the renderer is a stand-in that draws the source as a label.
const mermaid = vi.hoisted(() => ({
  initialize: vi.fn(),
  render: vi.fn(),
  running: 0,
  mostAtOnce: 0,
}));
vi.mock("mermaid", () => ({ default: { initialize: mermaid.initialize, render: mermaid.render } }));

// Views come into reach only when the test says so.
class FakeIntersectionObserver {
  static all: FakeIntersectionObserver[] = [];
  targets: Element[] = [];
  constructor(
    private callback: IntersectionObserverCallback,
    public options: IntersectionObserverInit,
  ) {
    FakeIntersectionObserver.all.push(this);
  }
  observe(el: Element) {
    this.targets.push(el);
  }
  disconnect() {
    this.targets = [];
  }
  unobserve() {}
  takeRecords() {
    return [];
  }
  static bringIntoReach() {
    for (const o of [...FakeIntersectionObserver.all])
      if (o.targets.length)
        o.callback(o.targets.map((target) => ({ target, isIntersecting: true }) as IntersectionObserverEntry), o as never);
  }
}

const svgOf = (source: string) => `<svg xmlns="http://www.w3.org/2000/svg"><g><text>${source}</text></g></svg>`;

let MarkdownContent: typeof import("../MarkdownContent").MarkdownContent;
beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
  vi.stubGlobal("IntersectionObserver", FakeIntersectionObserver);
  FakeIntersectionObserver.all = [];
  mermaid.initialize.mockReset();
  mermaid.render.mockReset();
  mermaid.running = mermaid.mostAtOnce = 0;
  mermaid.render.mockImplementation(async (_id: string, source: string) => ({ svg: svgOf(source) }));
  document.documentElement.className = "";
  // Each test starts with the renderer not yet loaded.
  vi.resetModules();
  ({ MarkdownContent } = await import("../MarkdownContent"));
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

async function settle(rounds = 6) {
  for (let i = 0; i < rounds; i++) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(17);
    });
    await vi.dynamicImportSettled();
  }
}

const fence = (source: string) => "```mermaid\n" + source + "\n```";
const shown = (content: string) => render(<MarkdownContent content={content} />);
const renderedSources = () => mermaid.render.mock.calls.map((c) => c[1]);

describe("diagrams", () => {
  it("a failing diagram shows the error, its message and its source, and the next one still renders", async () => {
    mermaid.render.mockImplementation(async (id: string, source: string) => {
      if (!source.includes("bad")) return { svg: svgOf(source) };
      const scratch = document.createElement("div");
      scratch.id = `d${id}`;
      document.body.append(scratch);
      throw new Error("Parse error on line 1");
    });
    const { container } = shown(`${fence("graph TD; bad[")}\n\n${fence("graph TD; A-->B")}`);
    FakeIntersectionObserver.bringIntoReach();
    await settle();
    const failed = screen.getByRole("alert");
    expect(failed.textContent).toBe("Diagram errorParse error on line 1Sourcegraph TD; bad[");
    expect(document.querySelector("[id^='dmermaid-']")).toBeNull();
    expect(container.querySelector(".md-diagram svg")!.textContent).toBe("graph TD; A-->B");
  });

  it("a failure without a message says the diagram failed", async () => {
    mermaid.render.mockRejectedValue({});
    shown(fence("graph TD; A"));
    FakeIntersectionObserver.bringIntoReach();
    await settle();
    expect(screen.getByRole("alert").textContent).toContain("Failed to render diagram");
  });

  it("renders run one at a time", async () => {
    mermaid.render.mockImplementation(async (_id: string, source: string) => {
      mermaid.running++;
      mermaid.mostAtOnce = Math.max(mermaid.mostAtOnce, mermaid.running);
      await new Promise((resolve) => setTimeout(resolve, 50));
      mermaid.running--;
      return { svg: svgOf(source) };
    });
    const { container } = shown([1, 2, 3].map((n) => fence(`graph TD; N${n}`)).join("\n\n"));
    FakeIntersectionObserver.bringIntoReach();
    await settle(20);
    expect(container.querySelectorAll(".md-diagram svg").length).toBe(3);
    expect(mermaid.mostAtOnce).toBe(1);
  });

  it("a diagram out of view keeps its room and does not render until it comes within 200 px", async () => {
    const source = Array.from({ length: 8 }, (_, i) => `  A${i}-->B${i}`).join("\n");
    const { container } = shown(fence(`graph TD\n${source}`));
    await settle();
    const box = container.querySelector<HTMLElement>(".md-diagram")!;
    expect([box.textContent, box.style.height]).toEqual(["Diagram", `${9 * 18}px`]);
    expect(FakeIntersectionObserver.all.map((o) => o.options.rootMargin)).toEqual(["200px"]);
    expect(mermaid.render).not.toHaveBeenCalled();
    FakeIntersectionObserver.bringIntoReach();
    await settle();
    expect(mermaid.render).toHaveBeenCalledTimes(1);
    expect(mermaid.initialize.mock.calls[0][0]).toMatchObject({
      startOnLoad: false,
      theme: "default",
      fontFamily: "ui-sans-serif, system-ui, sans-serif",
      fontSize: 12,
      flowchart: { useMaxWidth: true, htmlLabels: true },
      securityLevel: "strict",
    });
  });

  it("a theme switch renders each diagram again once, 200 ms after the last change", async () => {
    shown(`${fence("graph TD; A")}\n\n${fence("graph TD; B")}`);
    FakeIntersectionObserver.bringIntoReach();
    await settle();
    expect(mermaid.render).toHaveBeenCalledTimes(2);
    await act(async () => {
      document.documentElement.classList.add("dark");
      await vi.advanceTimersByTimeAsync(100);
      document.documentElement.classList.add("dark", "other");
      await vi.advanceTimersByTimeAsync(199);
    });
    expect(mermaid.render).toHaveBeenCalledTimes(2);
    await settle();
    expect(renderedSources()).toEqual(["graph TD; A", "graph TD; B", "graph TD; A", "graph TD; B"]);
    expect(mermaid.initialize.mock.lastCall![0].theme).toBe("dark");
  });

  it("two source changes within 250 ms render once", async () => {
    const { rerender } = shown(fence("graph TD; A"));
    FakeIntersectionObserver.bringIntoReach();
    await settle();
    rerender(<MarkdownContent content={fence("graph TD; A-->B")} />);
    await act(async () => void (await vi.advanceTimersByTimeAsync(200)));
    rerender(<MarkdownContent content={fence("graph TD; A-->C")} />);
    await act(async () => void (await vi.advanceTimersByTimeAsync(249)));
    expect(renderedSources()).toEqual(["graph TD; A"]);
    await settle();
    expect(renderedSources()).toEqual(["graph TD; A", "graph TD; A-->C"]);
  });

  it("the SVG keeps its HTML labels but no handler, script or javascript address", async () => {
    mermaid.render.mockResolvedValue({
      svg:
        '<svg xmlns="http://www.w3.org/2000/svg" onload="window.hit=1"><script>window.hit=2</script>' +
        '<foreignObject width="80" height="20"><div xmlns="http://www.w3.org/1999/xhtml"><span>Pump</span>' +
        '<img src="x" onerror="window.hit=3"><a href="javascript:window.hit=4">go</a></div></foreignObject></svg>',
    });
    const { container } = shown(fence("graph TD; A[Pump]"));
    FakeIntersectionObserver.bringIntoReach();
    await settle();
    const diagram = container.querySelector(".md-diagram")!;
    const everything = [...diagram.querySelectorAll("*")];
    expect(everything.some((el) => [...el.attributes].some((a) => a.name.startsWith("on")))).toBe(false);
    expect(everything.some((el) => /javascript:/i.test(el.getAttribute("href") ?? ""))).toBe(false);
    expect(diagram.querySelector("script")).toBeNull();
    expect(diagram.querySelector("foreignObject span")!.textContent).toBe("Pump");
  });
});
