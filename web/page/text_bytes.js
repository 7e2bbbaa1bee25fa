// Which bytes of the input each character of the box is: the box's text
// as UTF-8 once it has been typed in, or the bytes of the file it was
// opened from, whose line ends the box shows as line feeds (a CR LF pair,
// or a CR alone, as one; see lineFeeds), decoded as UTF-8 or, where they
// are not, one character a byte.

// A text with its line ends as the box shows them, as line feeds: a
// browser's textarea shows a CR, or CR LF, as one.
export const lineFeeds = (text) => text.replace(/\r\n?/g, '\n');

export class TextBytes {
  constructor(text, bytes, latin1 = false) {
    this.text = text;
    // The box's text has line feeds for its line ends; as many bytes as
    // characters, none of them a CR, means each character is its byte.
    this.table = null;
    if (bytes.length === text.length && !bytes.includes(0x0d)) return;
    const table = new Float64Array(text.length + 1);
    let b = 0;
    for (let k = 0; k < text.length; ++k) {
      table[k] = b;
      const c = bytes[b];
      if (c === 0x0d) {
        b += bytes[b + 1] === 0x0a ? 2 : 1;
      } else if (latin1 || c < 0x80) {
        b += 1;
      } else {
        const length = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
        // A character beyond 16 bits is two in the text: both are its bytes.
        if (length === 4 && k + 1 < text.length) table[++k] = b;
        b += length;
      }
    }
    table[text.length] = b;
    this.table = table;
  }

  // The first byte of character k (the input's size at the end).
  byteOf(k) {
    return this.table === null ? k : this.table[Math.max(0, Math.min(k, this.table.length - 1))];
  }

  // The character that byte b is part of.
  charOf(b) {
    if (this.table === null) return b;
    let low = 0;
    let high = this.table.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.table[middle] <= b) low = middle;
      else high = middle - 1;
    }
    return low;
  }
}
