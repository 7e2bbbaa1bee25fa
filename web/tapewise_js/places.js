  // Places: where each byte of a job's input ends in its output.

  // The reader of places for each job, made from its options as its
  // stream takes them.
  const placesOf = {
    encode: (m, { leader, trailer }) =>
      m._tw_places_encode(countOf(leader, 'leader'), countOf(trailer, 'trailer')),
    decode: (m) => m._tw_places_decode(),
    list: (m, { perline, gap }) => m._tw_places_list(intOf(perline, m._tw_perline_default(), 'perline'),
      intOf(gap, m._tw_gap_default(), 'gap')),
    unlist: (m) => m._tw_places_unlist(),
  };

  // A reader dropped without dispose() is freed when collected.
  const abandonedPlaces = typeof FinalizationRegistry === 'function'
    ? new FinalizationRegistry((places) => M._tw_places_free(places)) : null;

  // Where each byte of a job's input ends in its output, read a piece at a
  // time, for a page that shows a text beside its tape: read() gives, for
  // each byte of the piece, the job's output offset (bytes from the start
  // of its whole output) once that byte has been taken, so byte i made the
  // output from the offset before it (offset() for the first of a piece)
  // to its own. They are the real conversion's, byte for byte. For encode,
  // the leader comes before the first byte (offset() starts at it), and
  // what close() adds (the closing frame, the trailer) after the last.
  class Places {
    constructor(job, options) {
      const make = Object.prototype.hasOwnProperty.call(placesOf, job) ? placesOf[job] : null;
      if (make === null) {
        throw new TypeError('tapewise: Places reads the places of a job: \'encode\', \'decode\', ' +
          '\'list\' or \'unlist\'');
      }
      const given = optionsOf(options);
      this._job = job;
      this._places = make(loaded(), given);
      if (abandonedPlaces) abandonedPlaces.register(this, this._places, this);
    }

    read(piece) {
      this._usable();
      const input = bytesOf(piece);
      const n = input.length;
      const ends = new Float64Array(n);
      // A piece at a time, the offsets in front of the bytes, where they
      // are aligned for 64 bits.
      inPieces(input, (at, k, from, room) => {
        M._tw_places_read(this._places, at, k, at - 8 * room);
        copyOut(Float64Array, at - 8 * room, k, ends, from);
        return 1;
      }, { most: kReadFrames, before: 8 });
      return ends;
    }

    // Carries on past a piece as read() would, at the job's full speed,
    // saying nothing of its bytes: how a page gets to the middle of a long
    // text.
    skip(piece) {
      this._usable();
      inPieces(bytesOf(piece), (at, size) => { M._tw_places_skip(this._places, at, size); return 1; });
    }

    // The output offset so far: where the next byte's output starts.
    offset() {
      this._usable();
      return M._tw_places_offset(this._places);
    }

    // For unlist, once the listing has gone wrong, where and why: {line,
    // column, reason}, as a ListingError gives them; null before, and for
    // the other jobs. The bytes from the bad one on make nothing.
    failed() {
      this._usable();
      const m = M;
      const reason = m._tw_places_error_reason(this._places);
      if (reason === 0) return null;
      return { line: m._tw_places_error_line(this._places), column: m._tw_places_error_column(this._places),
        reason: m.UTF8ToString(reason) };
    }

    // A reader at the same place, which reads on from there as this one
    // would, whatever this one reads next.
    clone() {
      this._usable();
      const copy = Object.create(Places.prototype);
      copy._job = this._job;
      copy._places = M._tw_places_copy(this._places);
      if (abandonedPlaces) abandonedPlaces.register(copy, copy._places, copy);
      return copy;
    }

    dispose() {
      if (this._places === 0) return;
      if (abandonedPlaces) abandonedPlaces.unregister(this);
      M._tw_places_free(this._places);
      this._places = 0;
    }

    _usable() {
      if (this._places === 0) throw new Error(`tapewise: these ${this._job} Places are disposed`);
    }
  }
