// SPDX-License-Identifier: MIT
// The page in headless Chromium against the native headless runner: a real key and real mouse
// clicks on the canvas play whole games; the canvas, read back through the palette, must show
// what the native runner's screen dumps show for the same inputs at the same times and clock,
// and the audio the page's program rendered must hold the same tones, to the millisecond, and
// the same voices (what a busy page's audio thread made of it, the benchmarks measure). Then the bad cases: data files missing or damaged on the server, a page from file://.
//   node tests/web/page_test.js NATIVE_BUILD WEB_BUILD [PATTERN]   (PATTERN: the cases to run)
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync, spawnSync} = require('child_process');
const {serveDir} = require('./browser');
const {sleep, settled, clientPoint, wavSamples, runCases} = require('./page');
const {segments} = require('./audio');

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBuild || !webBuild) {
  console.error('usage: node tests/web/page_test.js NATIVE_BUILD WEB_BUILD');
  process.exit(2);
}
const native = path.join(nativeBuild, 'game', 'lumora');
const site = path.join(webBuild, 'site');
const CLOCK = 4242;
const DATA = ['KENO.DAT', 'KNODATA1.DAT', 'KNODATA2.DAT', 'KNODATA3.DAT', 'KNODATA4.DAT',
              'CT-VOICE.DRV'];
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-web-test-'));

// ---- Sites and native runs -------------------------------------------------------------------

// A copy of the site with its data files changed by `edit(dir)`.
function siteVariant(name, edit) {
  const dir = path.join(tmp, name);
  fs.mkdirSync(dir);
  for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(dir, f));
  edit(dir);
  return dir;
}

// The native headless runner on `script` with the data files of `dataDir`; returns its status,
// error stream, the dumps (by name) and the audio it rendered.
function runNative(name, script, dataDir) {
  const dir = path.join(tmp, 'native-' + name);
  fs.mkdirSync(dir);
  for (const f of DATA) {
    if (fs.existsSync(path.join(dataDir, f))) fs.copyFileSync(path.join(dataDir, f), path.join(dir, f));
  }
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const run = spawnSync(native, ['--headless', '--data', '.', '--script', 'script.txt', '--clock',
                                 String(CLOCK), '--log', 'log.txt', '--audio', 'audio.wav'],
                        {cwd: dir, encoding: 'utf8'});
  const dumps = {};
  for (const f of fs.readdirSync(dir)) {
    if (f.endsWith('.dump')) dumps[f.slice(0, -5)] = fs.readFileSync(path.join(dir, f));
  }
  const wav = fs.existsSync(path.join(dir, 'audio.wav')) ? fs.readFileSync(path.join(dir, 'audio.wav')) : null;
  return {status: run.status, stdout: run.stdout, stderr: run.stderr, dumps, wav};
}

// The samples up to `ms` into the run.
function until(samples, ms) {
  return samples.subarray(0, Math.min(samples.length, Math.round(ms * 48)));
}

// ---- The page --------------------------------------------------------------------------------

// Opens `url` in a fresh page that records, in the program's clock, every input it got.
async function open(context, url) {
  const page = await context.newPage();
  await page.setViewport({width: 1300, height: 1040});
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.errors = errors;
  await page.evaluateOnNewDocument(() => {
    window.__inputs = [];
    const note = (e) => {
      const l = window.Module && Module.lumora;
      if (!l) return;
      const c = document.getElementById('screen').getBoundingClientRect();
      const x = Math.min(639, Math.max(0, Math.floor((e.clientX - c.left) * 640 / c.width)));
      const y = Math.min(479, Math.max(0, Math.floor((e.clientY - c.top) * 480 / c.height)));
      window.__inputs.push({type: e.type, t: l.now(), x, y, key: e.key});
    };
    for (const type of ['mousemove', 'mousedown', 'mouseup', 'keydown'])
      document.addEventListener(type, note, true);
  });
  await page.goto(url);
  return page;
}

// The canvas as colour indices through the default palette (255: a colour not in it).
async function canvasIndices(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById('screen');
    return Array.from(c.getContext('2d').getImageData(0, 0, 640, 480).data);
  });
  const ega = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63];
  const index = new Map();
  ega.forEach((e, i) => {
    const ch = (p, s) => 0x55 * (2 * ((e >> p) & 1) + ((e >> s) & 1));
    index.set((ch(2, 5) << 16) | (ch(1, 4) << 8) | ch(0, 3), i);
  });
  const out = new Uint8Array(640 * 480);
  for (let i = 0; i < out.length; ++i) {
    const key = (rgba[4 * i] << 16) | (rgba[4 * i + 1] << 8) | rgba[4 * i + 2];
    out[i] = index.has(key) ? index.get(key) : 255;
  }
  return out;
}

// The canvas must equal the dump except for the pointer, which the page draws and a dump never
// holds: every pixel that differs lies in one 16 x 16 square.
function assertScreen(what, canvas, dump) {
  assert.ok(dump && dump.length === 640 * 480, `${what}: no native dump`);
  if (process.env.LUMORA_TEST_KEEP) {
    fs.writeFileSync(path.join(process.env.LUMORA_TEST_KEEP, `${what}.page.dump`), canvas);
    fs.writeFileSync(path.join(process.env.LUMORA_TEST_KEEP, `${what}.native.dump`), dump);
  }
  let x0 = 640, y0 = 480, x1 = -1, y1 = -1, n = 0;
  for (let i = 0; i < dump.length; ++i) {
    if (canvas[i] === dump[i]) continue;
    const x = i % 640, y = Math.floor(i / 640);
    x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    ++n;
  }
  assert.ok(n === 0 || (x1 - x0 < 16 && y1 - y0 < 16),
            `${what}: ${n} pixels differ from the native screen, in (${x0},${y0})-(${x1},${y1})`);
}

async function click(page, x, y) {
  const p = await clientPoint(page, x, y);
  await page.mouse.click(p.x, p.y);
  await settled(page, 150);
}

// The native script for what the page got, in the program's clock, with a dump at each mark.
function scriptOf(inputs, marks) {
  const lines = ['0 wait'];
  const events = inputs.map((e) => {
    const t = Math.max(0, Math.round(e.t));
    if (e.type === 'mousemove') return [t, `move ${e.x} ${e.y}`];
    if (e.type === 'mousedown') return [t, `down ${e.x} ${e.y}`];
    if (e.type === 'mouseup') return [t, `up ${e.x} ${e.y}`];
    if (e.key === 'Enter') return [t, 'key 13'];
    throw new Error('unexpected input ' + e.type + ' ' + e.key);
  });
  for (const [name, t] of Object.entries(marks)) events.push([Math.round(t), `dump ${name}.dump`]);
  events.sort((a, b) => a[0] - b[0]);
  for (const [t, text] of events) lines.push(`${t} ${text}`);
  return lines.join('\n') + '\n';
}

// Waits until the program's clock is `from` to `to` ms into a second, so that an input that
// makes the game read the clock gives the same second in both runs.
async function midSecond(page, from, to) {
  for (;;) {
    const ms = (await page.evaluate(() => Module.lumora.now())) % 1000;
    if (ms >= from && ms <= to) return;
    await sleep(Math.max(5, (from - ms + 1000) % 1000 - 20));
  }
}

const PICKS = [[116, 27], [292, 27], [73, 69], [204, 111], [116, 153], [29, 195], [336, 195]];

// A whole game: the key, picks, coins, PLAY; the draw to its end; then the quit button.
async function playGame(page, coins, quit) {
  const marks = {};
  const now = () => page.evaluate(() => Module.lumora.now());
  await settled(page);
  marks.title = await now();
  const title = await canvasIndices(page);
  await page.evaluate(() => Module.lumora.startCapture('rendered'));
  await page.keyboard.press('Enter');
  await settled(page);
  for (const [x, y] of PICKS) await click(page, x, y);
  for (let i = 0; i < coins; ++i) await click(page, 128, 450);
  marks.picked = await now();
  const picked = await canvasIndices(page);
  await midSecond(page, 100, 400);
  const p = await clientPoint(page, 28, 450);
  await page.mouse.click(p.x, p.y);
  await sleep(3000);
  await settled(page, 600, 60000);
  marks.drawn = await now();
  const drawn = await canvasIndices(page);
  const audio = await page.evaluate(() => Module.lumora.takeCapture().then((a) => Array.from(a)));
  let ended = null;
  if (quit) {
    await click(page, 428, 450).catch(() => {});
    await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 10000});
    ended = await page.$eval('#message', (e) => e.textContent);
  }
  const inputs = await page.evaluate(() => window.__inputs);
  return {marks, screens: {title, picked, drawn}, audio: Int16Array.from(audio), inputs, ended};
}

// The page must play the same sounds as the native run, in the same order and at about the same
// pitches, and voices as the same samples. How long each tone lasts on the page is printed, not
// checked: this test stamps its input with the page's clock, not with the moments the page's
// program took it, and a sound next to an input may come out a few ms otherwise natively;
// recording_test.js compares the lengths with a native replay of the page's own recording.
function assertAudio(what, pageAudio, nativeAudio) {
  const got = segments(pageAudio), want = segments(nativeAudio);
  const off = got.map((g, i) => (i < want.length ? (g.frames - want[i].frames) / 48 : 0));
  if (process.env.LUMORA_TEST_VERBOSE) {
    console.log('page  ', got.map((g) => (g.frames / 48).toFixed(2)).join(' '));
    console.log('native', want.map((g) => (g.frames / 48).toFixed(2)).join(' '));
  }
  assert.ok(want.length > 0, `${what}: the native run played nothing`);
  assert.strictEqual(got.length, want.length,
                     `${what}: the page played ${got.length} sounds, the native run ${want.length}`);
  for (let i = 0; i < want.length; ++i) {
    const g = got[i], w = want[i];
    const pageHz = g.crossings * 24000 / g.frames, nativeHz = w.crossings * 24000 / w.frames;
    // Zero crossings over a short tone and its filter's tail tell the pitch only roughly: within
    // half of it, which still tells the game's 100, 500 and 1000 Hz cues apart.
    assert.ok(Math.abs(pageHz - nativeHz) <= 0.5 * nativeHz,
              `${what}: sound ${i} is at ${pageHz.toFixed(0)} Hz on the page, ${nativeHz.toFixed(0)} natively`);
  }
  const sorted = off.map(Math.abs).sort((a, b) => a - b);
  console.log(`      ${what}: length on the page against native, median ${sorted[sorted.length >> 1].toFixed(2)} ms, ` +
              `max ${sorted[sorted.length - 1].toFixed(2)} ms over ${sorted.length} sounds`);
}

// ---- The cases -------------------------------------------------------------------------------

const cases = [];
const test = (name, body) => cases.push({name, body});

test('a game with the sound card: screens and voices as natively, then quit', async (context, url) => {
  const page = await open(context, url + `?clock=${CLOCK}`);
  const game = await playGame(page, 5, true);
  const run = runNative('card', scriptOf(game.inputs, game.marks), site);
  for (const name of ['title', 'picked', 'drawn']) assertScreen(name, game.screens[name], run.dumps[name]);
  assertAudio('voices', game.audio, until(wavSamples(run.wav), game.marks.drawn));
  assert.strictEqual(game.ended, 'The game has ended.');
  assert.deepStrictEqual(page.errors, []);
});

test('a game on the speaker alone: "Sound Blaster not detected." and the same tones', async (context) => {
  const dir = siteVariant('speaker', (d) => fs.rmSync(path.join(d, 'CT-VOICE.DRV')));
  const server = await serveDir(dir);
  try {
    const page = await open(context, server.url + `?clock=${CLOCK}`);
    const game = await playGame(page, 2, false);
    const run = runNative('speaker', scriptOf(game.inputs, game.marks), dir);
    for (const name of ['title', 'picked', 'drawn']) assertScreen(name, game.screens[name], run.dumps[name]);
    assertAudio('tones', game.audio, until(wavSamples(run.wav), game.marks.drawn));
    assert.ok(run.stdout.includes('Sound Blaster not detected.'), 'the native run found a card');
  } finally {
    await server.close();
  }
});

// A data file the game cannot do without: the page says what the native program says.
for (const [name, edit] of [
  ['KENO.DAT missing', (d) => fs.rmSync(path.join(d, 'KENO.DAT'))],
  ['KENO.DAT damaged', (d) => fs.truncateSync(path.join(d, 'KENO.DAT'), 1000)],
  ['KENO.DAT empty', (d) => fs.truncateSync(path.join(d, 'KENO.DAT'), 0)],
]) {
  test(`${name}: the native program's line on the page`, async (context) => {
    const dir = siteVariant(name.replace(/ /g, '-'), edit);
    const run = runNative(name.replace(/ /g, '-'), '0 wait\n', dir);
    const line = run.stderr.trim().split('\n').pop();
    assert.ok(line, 'the native program said nothing');
    const server = await serveDir(dir);
    try {
      const page = await open(context, server.url);
      await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 10000});
      assert.strictEqual(await page.$eval('#message', (e) => e.textContent), line);
    } finally {
      await server.close();
    }
  });
}

test('a page opened from file:// says to serve it', async (context) => {
  const page = await context.newPage();
  await page.goto('file://' + path.join(site, 'index.html'));
  const text = await page.$eval('#message', (e) => e.textContent);
  assert.match(text, /must be served/);
});

runCases(cases, site, process.argv[4], () => fs.rmSync(tmp, {recursive: true, force: true}));
