// Files that are plainly not paper tapes, known by their first bytes. Any
// file can be read as a tape, so such a file is not refused: the page says
// what it looks like, and goes on only when asked.

const ascii = (text) => [...text].map((c) => c.charCodeAt(0));

// Each signature is the bytes a file of the kind starts with.
const kLookalikes = [
  { what: 'a PNG image', starts: [[0x89, ...ascii('PNG\r\n'), 0x1a, 0x0a]] },
  { what: 'a JPEG image', starts: [[0xff, 0xd8, 0xff]] },
  { what: 'a GIF image', starts: [ascii('GIF87a'), ascii('GIF89a')] },
  // A ZIP archive starts with a file's header, or, empty, with the end of
  // its directory.
  { what: 'a ZIP archive', starts: [ascii('PK\x03\x04'), ascii('PK\x05\x06'), ascii('PK\x07\x08')] },
  { what: 'a gzip file', starts: [[0x1f, 0x8b, 0x08]] },
  { what: 'a PDF document', starts: [ascii('%PDF-')] },
  { what: 'an ELF program or library', starts: [[0x7f, ...ascii('ELF')]] },
];

// What the start of a file looks like, if it is one of these: "a PNG
// image"; null otherwise.
export function lookalike(head) {
  for (const { what, starts } of kLookalikes) {
    if (starts.some((bytes) => bytes.length <= head.length && bytes.every((b, i) => head[i] === b))) {
      return what;
    }
  }
  return null;
}
