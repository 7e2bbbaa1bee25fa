  // Several reads of one tape merged into the best copy; see
  // tapewise/tape_merge.h. Kinds are ids: a place's region
  // ("before_leader", "leader", "body", "trailer", "after_trailer",
  // "in_leader", "in_trailer"), its
  // decision ("majority", "checksum", "only_one_read", "longest",
  // "undecided"), what a read has ("frames", "nothing", "ended").

  // { tape, places, undecided, decided, reference }: tape a Uint8Array;
  // each place { region, frame, reads: [{ has, frames }], taken, decision,
  // agreeing, voting, block, program, chosenRead, text }, frames and taken
  // Uint8Arrays, text the place's line as tapewise-merge prints it.
  function mergeReads(reads) {
    if (!Array.isArray(reads)) throw new TypeError('tapewise: mergeReads takes an array of reads');
    const parts = reads.map(bytesOf);
    const size = parts.reduce((sum, part) => sum + part.length, 0);
    const sizesBytes = 4 * parts.length;
    const m = loaded();
    return withModuleMemory(sizesBytes + size, (at) => {
      const sizes = new DataView(M.HEAPU8.buffer, at, sizesBytes);
      parts.forEach((part, k) => sizes.setUint32(4 * k, part.length, true));
      let offset = at + sizesBytes;
      for (const part of parts) {
        M.HEAPU8.set(part, offset);
        offset += part.length;
      }
      const merged = m._tw_merge_reads(at + sizesBytes, at, parts.length);
      if (merged === 0) throw new RangeError('tapewise: the module ran out of memory merging the reads');
      try {
        const tapeAt = m._tw_merged_tape(merged);
        const tape = M.HEAPU8.slice(tapeAt, tapeAt + m._tw_merged_tape_size(merged));
        const result = JSON.parse(m.UTF8ToString(m._tw_merged_json(merged)));
        for (const place of result.places) {
          place.taken = Uint8Array.from(place.taken);
          for (const read of place.reads) read.frames = Uint8Array.from(read.frames);
        }
        return { tape, places: result.places, undecided: result.undecided,
          decided: result.undecided === 0, reference: result.reference };
      } finally {
        m._tw_merged_free(merged);
      }
    });
  }
