// The Python runtime's install state, as `python_runtime_status` answers it
// and the "python-runtime" event carries it.
export interface PythonRuntimeStatus {
  installed: boolean;
  installing: boolean;
  done_bytes: number;
  total_bytes: number;
  error: string | null;
  version: string;
}

/** Bytes as whole megabytes (1,000,000 bytes), as every runtime message shows them. */
export const runtimeMegabytes = (bytes: number): number => Math.round(bytes / 1_000_000);
