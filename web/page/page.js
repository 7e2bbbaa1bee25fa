// The page's script: esbuild joins this module and every module it
// imports into page.js of the built page, one classic script, which
// index.html loads, since a page opened from disk may not load modules.
// The modules reach tapewise.js and example_tapes.js, which index.html
// loads before it, by their globals, tapewise and exampleTapes.
import { start } from './wiring.js';
import './test_hooks.js';

start();
