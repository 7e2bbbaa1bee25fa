  // The kernels this engine runs, best first, and the one that streams
  // made from now on take: "wasm" (WebAssembly SIMD) unless "plain" (a
  // byte at a time, the loops every other kernel must match) or another is
  // chosen, as TAPEWISE_KERNEL chooses for the program.
  function kernels() {
    const m = loaded();
    const all = [];
    for (let i = 0; i < m._tw_kernel_count(); ++i) all.push(m.UTF8ToString(m._tw_kernel_name(i)));
    return all;
  }

  function kernel() {
    return loaded().UTF8ToString(loaded()._tw_kernel_in_use());
  }

  function useKernel(name) {
    const chosen = inPieces(new TextEncoder().encode(`${name}\0`), (at) => M._tw_use_kernel(at),
      { most: Infinity });
    if (!chosen) {
      throw new Error(`tapewise: no kernel "${name}" here; this engine runs ${kernels().join(', ')}`);
    }
  }
