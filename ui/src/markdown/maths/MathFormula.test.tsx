// A formula drawn before KaTeX's chunk is in: its source stands in its place,
// then the rendered formula replaces it.
import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import { MathFormula } from "./MathFormula";

describe("a formula drawn before the renderer is in", () => {
  it("shows its source in the muted style, then KaTeX's rendering in its place", async () => {
    const { container, findByText } = render(
      <p>
        Area <MathFormula tex="\pi r^2" display={false} /> here.
      </p>,
    );
    const pending = container.querySelector<HTMLElement>(".md-math-pending")!;
    expect([pending.textContent, pending.className]).toEqual(["\\pi r^2", "md-math md-math-pending"]);
    await findByText((_, element) => element?.classList.contains("katex") ?? false);
    expect(container.querySelector(".md-math-pending")).toBeNull();
    expect(container.querySelector(".md-math .katex-html")!.textContent).toContain("π");
    expect(container.textContent).toMatch(/^Area .*π.* here\.$/);
  });
});
