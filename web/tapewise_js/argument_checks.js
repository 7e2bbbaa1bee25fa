  // What the calls take, checked before the module is asked anything, so
  // that a call refused leaves nothing behind, and refused in words that
  // say what it takes.

  // Bytes as the library takes them: a Uint8Array, any other view of
  // bytes, an ArrayBuffer, or a string as its UTF-8 bytes.
  function bytesOf(input) {
    if (input instanceof Uint8Array) return input;
    if (typeof input === 'string') return new TextEncoder().encode(input);
    if (input instanceof ArrayBuffer) return new Uint8Array(input);
    if (ArrayBuffer.isView(input)) {
      return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
    }
    throw new TypeError('tapewise: expected a Uint8Array, an ArrayBuffer or a string');
  }

  // A job's options: an object, or nothing for none.
  function optionsOf(options) {
    if (options === undefined) return {};
    if (typeof options !== 'object' || options === null) {
      throw new TypeError('tapewise: the options must be an object, such as { perline: 8, gap: 1 }');
    }
    return options;
  }

  // perline and gap are the library's ints; anything else is refused
  // rather than cut down to one.
  function intOf(value, fallback, name) {
    if (value === undefined) return fallback;
    if (!Number.isInteger(value) || value < -2147483648 || value > 2147483647) {
      throw new RangeError(`tapewise: ${name} must be an integer from -2147483648 to 2147483647`);
    }
    return value;
  }

  function countOf(value, name) {
    if (value === undefined) return 0;
    if (!Number.isSafeInteger(value) || value < 0) {
      throw new RangeError(`tapewise: ${name} must be a whole number of frames`);
    }
    return value;
  }

  // A number the library takes whole, from 0 to most; octal says it is shown
  // in octal, as addresses and words are.
  function wholeOf(value, fallback, name, most, octal) {
    if (value === undefined) return fallback;
    if (!Number.isInteger(value) || value < 0 || value > most) {
      const top = octal ? `${most.toString(8)} (octal)` : String(most);
      throw new RangeError(`tapewise: ${name} must be a whole number from 0 to ${top}`);
    }
    return value;
  }
  const fieldOf = (options) => wholeOf(optionsOf(options).field, 0, 'field', 15);
