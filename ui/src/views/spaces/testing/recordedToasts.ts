// A stand-in for the toast library in the space views' tests: every toast is
// recorded with its kind, text and options. Use it as the module "sonner":
//   vi.mock("sonner", () => import("../testing/recordedToasts"));
export interface ShownToast {
  kind: string;
  text: string;
  description?: string;
  id?: string | number;
  duration?: number;
  action?: { label: string; onClick: () => void };
}

interface ToastOptions {
  description?: string;
  id?: string | number;
  duration?: number;
  action?: { label: string; onClick: () => void };
}

export const shown: ShownToast[] = [];

const record =
  (kind: string) =>
  (text: string, options: ToastOptions = {}) => {
    shown.push({ kind, text, description: options.description, id: options.id, duration: options.duration, action: options.action });
    return options.id ?? shown.length;
  };

export const toast = Object.assign(record("message"), {
  success: record("success"),
  error: record("error"),
  info: record("info"),
  dismiss: (id?: string | number) => {
    shown.push({ kind: "dismiss", text: "", id });
  },
});

/** The texts shown, of one kind or all. */
export const toastTexts = (kind?: string): string[] => shown.filter((t) => !kind || t.kind === kind).map((t) => t.text);

export function clearToasts(): void {
  shown.length = 0;
}
