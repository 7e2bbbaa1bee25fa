// The face of tapewise.js: the library, compiled to WebAssembly above this,
// as `tapewise`, for a page (<script src="tapewise.js">), a Web Worker
// (importScripts) and node (require). Everything that knows the tape's
// format runs in the library; this turns its numbers and pointers into
// Uint8Arrays, objects and Errors.
//
//   await tapewise.ready;
//   tapewise.encode(new TextEncoder().encode('Hi!\n'))
//     // Uint8Array [0xbc, 0x38, 0xba, 0xb9, 0xbc, 0x89, 0xbf, 0x0b]
//
// It is joined from several files, in the order web/tapewise_js/CMakeLists.txt
// gives them, inside the one function this file opens and api.js closes, so
// that they share its names and nothing leaks into the page's globals. This
// one loads the module: whether the engine can run it, and what the module
// tells once, when it has loaded.
/* global tapewiseModule */
// eslint-disable-next-line no-var
var tapewise = (function (createModule) {
  'use strict';

  // The smallest module that uses a 128-bit vector: a function that
  // returns v128.const 0. An engine without WebAssembly SIMD refuses it.
  const kSimdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, // "\0asm", version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b, //       type: () -> v128
    0x03, 0x02, 0x01, 0x00, //                         one function of it
    0x0a, 0x16, 0x01, 0x14, 0x00, 0xfd, 0x0c, //       code: v128.const
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 0
    0x0b, //                                           end
  ]);

  const api = {};
  // The module, once it has loaded.
  let M = null;

  function unavailable() {
    if (typeof WebAssembly !== 'object' || WebAssembly === null ||
        typeof WebAssembly.instantiate !== 'function') {
      return 'tapewise cannot run here: this browser or engine has no WebAssembly';
    }
    if (!WebAssembly.validate(kSimdProbe)) {
      return 'tapewise cannot run here: this browser or engine has WebAssembly without ' +
        'SIMD (128-bit vectors), which tapewise needs; Chrome 91, Firefox 89, Safari 16.4 ' +
        'and node 16.4 have it';
    }
    return null;
  }

  function loaded() {
    if (M === null) throw new Error('tapewise is not ready yet: await tapewise.ready first');
    return M;
  }

  // The module loaded, with the streams' way of handing output on, and
  // what it tells once read: the version, the defaults, and the names of
  // the meanings and kinds by number. Started by api.js, once every file
  // has made what it holds.
  async function load() {
    const missing = unavailable();
    if (missing !== null) throw new Error(missing);
    const m = await createModule({ twHandOn: handOn });
    M = m;
    api.version = m.UTF8ToString(m._tw_version());
    api.perlineDefault = m._tw_perline_default();
    api.gapDefault = m._tw_gap_default();
    // The meanings by number: the module gives them until it has no more.
    const strings = (at) => {
      const all = [];
      for (let i = 0; at(i) !== 0; ++i) all.push(m.UTF8ToString(at(i)));
      return all;
    };
    api.textMeaningIds = strings(m._tw_text_meaning_id);
    api.textMeanings = strings(m._tw_text_meaning_label);
    api.listMeaningIds = strings(m._tw_list_meaning_id);
    api.listMeanings = strings(m._tw_list_meaning_label);
    names.partFields = strings(m._tw_program_part_field);
    names.faultFields = strings(m._tw_program_fault_field);
    names.programCounts = strings(m._tw_program_count_name);
    names.partKinds = strings(m._tw_program_part_kind);
    names.faultKinds = strings(m._tw_program_fault_kind);
    names.tapeKinds = strings(m._tw_tape_kind_id);
    names.tapeKindTexts = strings(m._tw_tape_kind_text);
    names.certainties = strings(m._tw_certainty_id);
    names.certaintyTexts = strings(m._tw_certainty_text);
    api.tapeKindIds = names.tapeKinds;
    api.programFrameMeaningIds = strings(m._tw_program_frame_meaning_id);
    api.programFrameMeanings = strings(m._tw_program_frame_meaning_label);
    api.blockWordsDefault = m._tw_block_words_default();
    api.tapeLeaderDefault = m._tw_tape_leader_default();
    api.tapeTrailerDefault = m._tw_tape_trailer_default();
    api.titleReach = m._tw_title_reach();
    return api;
  }
