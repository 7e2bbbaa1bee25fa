// tapewise.js as a module: its kernels, version and defaults, memory given
// back after many calls, a clear refusal where WebAssembly or its SIMD is
// missing, and the README's examples as they are shown.
//
//   TAPEWISE_JS=build/wasm/web/tapewise.js TAPEWISE_PROGRAM=build/default/tapewise \
//     node --test tests/web/tapewise_js/
'use strict';

const { test, before } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { spawnSync } = require('node:child_process');
const {
  root, script, examples, tapewise, hex, sameBytes, text, run, randomBytes, typed, eachKernel,
  listedBack, cut, streamed, kJobs,
} = require('./support.js');

before(() => tapewise.ready);

test('the kernels, the version and the defaults', () => {
  const kernels = tapewise.kernels();
  assert.equal(kernels.at(-1), 'plain');
  assert.equal(tapewise.kernel(), kernels[0]);
  tapewise.useKernel('plain');
  assert.equal(tapewise.kernel(), 'plain');
  tapewise.useKernel(kernels[0]);
  const cmake = fs.readFileSync(path.join(root, 'CMakeLists.txt'), 'latin1');
  assert.equal(tapewise.version, /project\(tapewise VERSION ([0-9.]+)/.exec(cmake)[1]);
  assert.equal(tapewise.perlineDefault, 8);
  assert.equal(tapewise.gapDefault, 1);
});

test('a thousand calls leave the module\'s memory where it was', () => {
  const tape = run(['-f'], typed(3000, 18));
  const listing = tapewise.list(randomBytes(3000, 19));
  const calls = () => {
    tapewise.encode(typed(3000, 20));
    tapewise.decode(tape, { counts: {} });
    tapewise.list(tape, { perline: 4, gap: 2 });
    tapewise.unlist(listing);
    tapewise.frameMeanings(tape);
    assert.throws(() => tapewise.unlist('x'));
    new tapewise.Decoder().dispose();
  };
  calls();
  const before = tapewise.memory();
  for (let i = 0; i < 1000; ++i) calls();
  assert.deepEqual(tapewise.memory(), before);
});

// tapewise.js run as a page runs it, in a context of its own, with the
// engine's WebAssembly as given.
function loadWith(webAssembly) {
  const context = { WebAssembly: webAssembly, TextEncoder, TextDecoder, console, setTimeout,
    clearTimeout, Uint8Array, Promise };
  context.self = context;
  context.window = context;
  vm.createContext(context);
  vm.runInContext(fs.readFileSync(script, 'latin1'), context);
  return context.tapewise;
}

test('where WebAssembly or its SIMD is missing, ready fails saying so', async () => {
  await assert.rejects(loadWith(undefined).ready, /no WebAssembly/);
  const withoutSimd = { ...WebAssembly, validate: () => false };
  await assert.rejects(loadWith(withoutSimd).ready, /without SIMD/);
  // The check itself: this engine has SIMD, and the same script loads.
  assert.equal((await loadWith(WebAssembly).ready).version, tapewise.version);
});

// The README's examples, as they are shown.
function readmeBlock(language, firstLine) {
  const readme = fs.readFileSync(path.join(root, 'README.md'), 'utf8');
  const blocks = [...readme.matchAll(/```(\w+)\n([\s\S]*?)```/g)];
  const found = blocks.find(([, lang, body]) => lang === language && body.startsWith(firstLine));
  assert.ok(found, `README.md has a ${language} block that starts with ${firstLine}`);
  return found[2];
}

test('a call before ready says to wait for it', async () => {
  const early = loadWith(WebAssembly);
  const notReady = /^Error: tapewise is not ready yet: await tapewise.ready first$/;
  const calls = {
    encode: () => early.encode('Hi'),
    instruction: () => early.instruction(0o200100),
    tapeKind: () => early.tapeKind(new Uint8Array([0x80])),
    readProgram: () => early.readProgram(new Uint8Array([0x80])),
    kernel: () => early.kernel(),
    Decoder: () => new early.Decoder(),
    FrameReader: () => new early.FrameReader(),
    textTitle: () => early.textTitle(new Uint8Array([0x80])),
    readTextTape: () => early.readTextTape(new Uint8Array([0x80])),
  };
  for (const [name, call] of Object.entries(calls)) {
    assert.throws(call, (error) => notReady.test(String(error)), name);
  }
  await early.ready;
  assert.equal(early.instruction(0o200100), 'LAC 100');
});

test('the README\'s node example punches hello.tape', () => {
  const folder = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'tapewise-js-'));
  try {
    fs.copyFileSync(script, path.join(folder, 'tapewise.js'));
    fs.writeFileSync(path.join(folder, 'punch.js'), readmeBlock('js', '// punch.js'));
    const result = spawnSync(process.execPath, ['punch.js'],
      { cwd: folder, input: fs.readFileSync(path.join(examples, 'hello.txt')) });
    assert.equal(result.status, 0, String(result.stderr));
    sameBytes(result.stdout, fs.readFileSync(path.join(examples, 'hello.tape')), 'punch.js');
  } finally {
    fs.rmSync(folder, { recursive: true });
  }
});

test('the README\'s page example logs what it says', async () => {
  const page = readmeBlock('html', '<script src="tapewise.js"></script>');
  const code = /<script>\n([\s\S]*?)<\/script>/.exec(page)[1];
  const logged = [];
  const context = loadWith(WebAssembly);
  const pageContext = vm.createContext({ tapewise: context, TextDecoder,
    console: { log: (line) => logged.push(line) } });
  vm.runInContext(code, pageContext);
  await context.ready;
  await new Promise((resolve) => setImmediate(resolve));
  assert.deepEqual(logged, ['Hello\n@']);
});
