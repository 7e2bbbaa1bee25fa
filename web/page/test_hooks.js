// What the page's browser tests (tests/web/page/) and its benchmark
// (benchmarks/page_in_chromium.js) call in the page by name, as globals
// on window: the state of the page, its words for jobs and sizes, and the
// memory table of a program tape.
import { page } from './page_state.js';
import { jobNames, sizeInWords } from './words.js';
import { showMemory } from './program_panel.js';

Object.assign(window, { page, jobNames, sizeInWords, showMemory });
