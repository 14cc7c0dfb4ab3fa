// Stands in for three.js's WebGPU build, which the graph library imports but
// never uses: it draws with WebGL. Keeping the WebGPU renderer out of the
// build makes the graph's chunk about a third smaller.
export class WebGPURenderer {
  constructor() {
    throw new Error("The graph draws with WebGL; WebGPU is not part of this build");
  }
}
