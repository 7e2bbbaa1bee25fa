  // Two tapes compared: by the programs they load (the loader left out),
  // by their texts in a unified diff, or frame by frame; see
  // tapewise/tape_comparison.h. Kinds are ids: the comparison's
  // ("programs", "texts", "frames"), each tape's as judgeTape's.

  const kReadAs = ['judged', 'programs', 'texts'];

  // { kind, readAs, same, unsure, kindA, kindB, field, programA, programB,
  // words, textDiff, coarse, frames, moreFrames, framesInA, framesInB,
  // text }: text is what tapewise-compare prints, the tapes named by
  // options.nameA and options.nameB ("A" and "B" if not given).
  function compareTapes(a, b, options) {
    const given = optionsOf(options);
    const { readAs = 'judged', nameA = 'A', nameB = 'B' } = given;
    const readAsNumber = kReadAs.indexOf(readAs);
    if (readAsNumber < 0) {
      throw new RangeError("tapewise: readAs must be 'judged', 'programs' or 'texts'");
    }
    if (typeof nameA !== 'string' || typeof nameB !== 'string') {
      throw new TypeError('tapewise: nameA and nameB must be strings');
    }
    const field = fieldOf(given);
    const parts = [bytesOf(a), bytesOf(b), new TextEncoder().encode(nameA), new TextEncoder().encode(nameB)];
    const size = parts.reduce((sum, part) => sum + part.length, 0);
    const m = loaded();
    return withModuleMemory(size, (at) => {
      let offset = at;
      for (const part of parts) {
        M.HEAPU8.set(part, offset);
        offset += part.length;
      }
      const json = m._tw_compare_tapes(at, parts[0].length, parts[1].length, parts[2].length,
        parts[3].length, readAsNumber, field);
      if (json === 0) throw new RangeError('tapewise: the module ran out of memory comparing the tapes');
      try {
        return JSON.parse(m.UTF8ToString(m._tw_compared_json(json)));
      } finally {
        m._tw_compared_free(json);
      }
    });
  }
