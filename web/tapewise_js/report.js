  // What tapewise-report says of a tape, as the object tapewise-report
  // --json writes for it, without its "file": its kind, its parts, faults
  // and counts, the SHA-256 of its bytes and of the memory its program
  // loads, and how the PDP-1 simulator loads it; see tapewise/tape_report.h
  // and docs/json.md.

  const kReportReadAs = ['judged', 'program', 'text'];

  // options.readAs is 'judged' (the default), or 'program' or 'text' to
  // read the tape so whatever it looks like; options.field loads it into
  // that field.
  function reportTape(tape, options) {
    const given = optionsOf(options);
    const { readAs = 'judged' } = given;
    const readAsNumber = kReportReadAs.indexOf(readAs);
    if (readAsNumber < 0) {
      throw new RangeError("tapewise: readAs must be 'judged', 'program' or 'text'");
    }
    const field = fieldOf(given);
    const bytes = bytesOf(tape);
    const m = loaded();
    return withModuleMemory(bytes.length, (at) => {
      M.HEAPU8.set(bytes, at);
      const json = m._tw_report_tape(at, bytes.length, readAsNumber, field);
      if (json === 0) throw new RangeError('tapewise: the module ran out of memory reporting on the tape');
      try {
        return JSON.parse(m.UTF8ToString(m._tw_reported_json(json)));
      } finally {
        m._tw_reported_free(json);
      }
    });
  }
