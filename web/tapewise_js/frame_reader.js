  // What each frame of a tape means to tape to text and to the listing,
  // read a piece at a time; read() gives, for each frame of the piece:
  //   text       its meaning to tape to text, a number: its id is
  //              tapewise.textMeaningIds[text] ("character", "shift_up",
  //              "bad_parity", ...), its label tapewise.textMeanings[text]
  //              ("character", "shift to upper case", "bad parity,
  //              dropped", ...)
  //   character  the character code it gives there (0 for none)
  //   listing    its meaning to the listing, a number naming one of
  //              tapewise.listMeaningIds ("dot", "word_second", "skipped",
  //              ...) and of tapewise.listMeanings ("dot", "word, second
  //              frame", "skipped", ...)
  //   word       for a word's frame, its word's number, from 0
  //   bits       the six bits it gives its word (two octal digits)
  // The ids stay as they are from one version to the next; the labels are
  // words for people, and may be put better.
  class FrameReader {
    constructor() {
      this._reader = loaded()._tw_frame_reader_new();
    }

    read(piece) {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      const tape = bytesOf(piece);
      const n = tape.length;
      const meanings = {
        text: new Uint8Array(n),
        character: new Uint8Array(n),
        listing: new Uint8Array(n),
        word: new Uint32Array(n),
        bits: new Uint8Array(n),
      };
      // A piece at a time: the words' numbers in front of the frames,
      // where they are aligned for 32 bits, a byte of each other meaning
      // for each frame behind them.
      inPieces(tape, (input, k, from, room) => {
        const word = input - 4 * room;
        const text = input + room;
        const character = text + room;
        const listing = character + room;
        const bits = listing + room;
        M._tw_frame_reader_read(this._reader, input, k, text, character, listing, word, bits);
        copyOut(Uint8Array, text, k, meanings.text, from);
        copyOut(Uint8Array, character, k, meanings.character, from);
        copyOut(Uint8Array, listing, k, meanings.listing, from);
        copyOut(Uint32Array, word, k, meanings.word, from);
        copyOut(Uint8Array, bits, k, meanings.bits, from);
        return 1;
      }, { most: kReadFrames, before: 4, after: 4 });
      return meanings;
    }

    // Reads past a piece as read() would, without saying what its frames
    // mean, many times faster: for getting to the middle of a long tape.
    skip(piece) {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      inPieces(bytesOf(piece), (at, size) => { M._tw_frame_reader_skip(this._reader, at, size); return 1; });
    }

    // A reader at the same place, which reads on from there as this one
    // would, whatever this one reads next.
    clone() {
      if (this._reader === 0) throw new Error('tapewise: this FrameReader is disposed');
      const copy = Object.create(FrameReader.prototype);
      copy._reader = M._tw_frame_reader_copy(this._reader);
      return copy;
    }

    dispose() {
      if (this._reader !== 0) M._tw_frame_reader_free(this._reader);
      this._reader = 0;
    }
  }

  // A whole tape's meanings, as one FrameReader reads them.
  function frameMeanings(tape) {
    const reader = new FrameReader();
    try {
      return reader.read(tape);
    } finally {
      reader.dispose();
    }
  }
