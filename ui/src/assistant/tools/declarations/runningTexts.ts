// Calculating in the app, running a shell command, and syncing with the repository.

import type { ToolText } from "./textTypes";

/** Said wherever the model learns of run_python: the runtime comes down on first use. */
export const RUNTIME_FIRST_USE_SENTENCE = "The first use downloads the runtime once (about 50 MB).";

export const RUNNING_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  run_python: {
    description:
      "Run Python in the app, without approval: numpy, scipy, pandas, sympy and matplotlib, offline. For calculations, unit conversions, sweeps, fits and plots: print what you need. Input files are read-only copies under /data. Nothing else is reachable: no network, no other files, no installs. Up to four open matplotlib figures come back as images. Each run starts afresh: nothing of an earlier run (variables, files, settings) is left. " + RUNTIME_FIRST_USE_SENTENCE,
    parameters: {
      code: { description: "The Python to run; the value of its last line is returned too" },
      files: {
        description:
          "Workspace paths to pass in as read-only copies (JSON array or comma-separated, at most 20): each is /data/<its file name>; a clash gets a number in front (/data/2-readings.csv)",
      },
      timeout_s: { description: "Seconds before it is stopped (default 30, max 120)" },
    },
  },
  run_command: {
    description:
      "Run one shell command in the workspace folder after the user approves it (the card shows it): scripts you wrote, converting or analysing files, checking installed tools. Returns exit code, the last 20 KB of output and the duration; the full log goes to .zelt/runs/. It must finish on its own (no interactive programs); timeout 120 s by default, 600 s max. Check an interpreter exists first (\"python3 --version\"; on Windows \"py -3 --version\", as \"python\" may be a Store placeholder) and say what to install if not. Read PDF and Office files with read_workspace_file, not a command. Nothing destructive unless the user asked for exactly that.",
    parameters: {
      command: { description: "As typed in a terminal (zsh or bash on macOS and Linux, PowerShell on Windows)" },
      reason: { description: "What it is for, shown on the card" },
      timeout_seconds: { description: "Seconds before it is stopped (default 120, max 600)" },
    },
  },
  sync_repository: {
    description:
      "Sync with the private git repository the user connected, so their machines hold the same knowledge, cases, notes and manuals. status: connection and last run; changes: what a sync would take and send; fetch: refresh the incoming list; pull, push, or sync (both). Use when the user asks, or after work they want on another machine. If nothing is connected, say so and point at Sync in the sidebar.",
    parameters: {
      action: {
        description: "What to do (default sync)",
        enum: ["status", "changes", "fetch", "pull", "push", "sync"],
      },
    },
  },
};
