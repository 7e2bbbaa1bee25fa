// The sizes that the job worker, its reader and its keeper share.

// The input is read, and the output kept, in pieces of this size.
export const kPieceBytes = 4 << 20;
// A file this short is read whole in the job worker, and an output this
// short kept there, rather than by workers of their own, which take some
// milliseconds to start.
export const kHereBytes = 16 << 20;
