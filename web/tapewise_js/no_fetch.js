// tapewise.js carries its WebAssembly module inside it, so it has nothing
// to fetch. Without fetch in its scope, the module is decoded from the
// script itself rather than asked of fetch first, which a page whose
// Content-Security-Policy forbids connections would refuse, and log.
// eslint-disable-next-line no-unused-vars, no-var
var fetch;
