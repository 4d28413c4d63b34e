// SPDX-License-Identifier: MIT
// The page in headless Chromium against the native headless runner: a real key and real mouse
// clicks on the canvas play whole games; the canvas, read back through the palette, must show
// what the native runner's screen dumps show for the same inputs at the same times and clock,
// and the audio the page's program rendered must hold the same tones, to the millisecond, and
// the same voices (what a busy page's audio thread made of it, the benchmarks measure). Then the bad cases: data files missing or damaged on the server, a page from file://.
// With LUMORA_BROWSER=firefox the whole game runs in headless Firefox too. Its audio is the
// stream the program rendered, which needs no sound device: Firefox headless here runs no
// AudioContext, so whatever depends on what the audio thread plays stays on Chromium.
//   node tests/web/page_test.js NATIVE_BUILD WEB_BUILD [PATTERN]   (PATTERN: the cases to run)
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {serveDir} = require('./browser');
const {CLOCK, builds, openNoting: open, settled, now, click, playDraw, canvasIndices, assertScreen,
       scriptOf, wavSamples, runCases} = require('./page');
const {segments} = require('./audio');
const {decode} = require('./png');

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBuild || !webBuild) {
  console.error('usage: node tests/web/page_test.js NATIVE_BUILD WEB_BUILD');
  process.exit(2);
}
const {site, tmp, siteVariant, runNative} = builds(nativeBuild, webBuild, 'lumora-web-test-');

// ---- Native runs -----------------------------------------------------------------------------

// What the native runs write besides their dumps: a log, and the audio they rendered.
const WRITES = ['--log', 'log.txt', '--audio', 'audio.wav'];

// The samples up to `ms` into the run.
function until(samples, ms) {
  return samples.subarray(0, Math.min(samples.length, Math.round(ms * 48)));
}

// ---- The page --------------------------------------------------------------------------------

const PICKS = [[116, 27], [292, 27], [73, 69], [204, 111], [116, 153], [29, 195], [336, 195]];

// A whole game: the key, picks, coins, PLAY; the draw to its end; then the quit button.
async function playGame(page, coins, quit) {
  const marks = {};
  await settled(page);
  marks.title = await now(page);
  const title = await canvasIndices(page);
  await page.evaluate(() => Module.lumora.startCapture('rendered'));
  await page.keyboard.press('Enter');
  await settled(page);
  for (const [x, y] of PICKS) await click(page, x, y);
  for (let i = 0; i < coins; ++i) await click(page, 128, 450);
  marks.picked = await now(page);
  const picked = await canvasIndices(page);
  await playDraw(page, 'click');
  marks.drawn = await now(page);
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
const test = (name, body, more = {}) => cases.push({name, body, ...more});

test('a game with the sound card: screens and voices as natively, then quit', async (context, url) => {
  const page = await open(context, url + `?clock=${CLOCK}`);
  const game = await playGame(page, 5, true);
  const run = runNative('card', scriptOf(game.inputs, game.marks), site, WRITES);
  for (const name of ['title', 'picked', 'drawn']) assertScreen(name, game.screens[name], run.dumps[name]);
  assertAudio('voices', game.audio, until(wavSamples(run.wav), game.marks.drawn));
  assert.strictEqual(game.ended, 'The game has ended.');
  assert.deepStrictEqual(page.errors, []);
}, {firefox: true});

test('a game on the speaker alone: "Sound Blaster not detected." and the same tones', async (context) => {
  const dir = siteVariant('speaker', (d) => fs.rmSync(path.join(d, 'CT-VOICE.DRV')));
  const server = await serveDir(dir);
  try {
    const page = await open(context, server.url + `?clock=${CLOCK}`);
    const game = await playGame(page, 2, false);
    const run = runNative('speaker', scriptOf(game.inputs, game.marks), dir, WRITES);
    for (const name of ['title', 'picked', 'drawn']) assertScreen(name, game.screens[name], run.dumps[name]);
    assertAudio('tones', game.audio, until(wavSamples(run.wav), game.marks.drawn));
    assert.ok(run.stdout.includes('Sound Blaster not detected.'), 'the native run found a card');
  } finally {
    await server.close();
  }
});

// The board's keys on the page: arrows, a typed number, Enter, C, then Q twice. The pointer the
// page draws stands where they put the cursor, as on the native runner's screen (its shot, the
// pointer included) for the same keys at the same moments.
test('a game by keys: the pointer stands where the cursor is, as natively', async (context, url) => {
  const page = await open(context, url + `?clock=${CLOCK}`);
  await settled(page);
  const marks = {}, canvases = {};
  const keys = async (...list) => {
    for (const k of list) await page.keyboard.press(k);
    await settled(page);
  };
  const mark = async (name) => {
    marks[name] = await now(page);
    canvases[name] = await page.evaluate(() => Array.from(
      document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data));
  };
  await keys('Enter');
  await keys('ArrowRight', 'ArrowRight', 'ArrowDown');
  await mark('arrows');
  await keys('Enter');
  await keys('2', '3', 'Enter');
  await keys('c');
  await mark('coin');
  for (const k of ['q', 'q']) await page.keyboard.press(k);
  await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 10000});
  const inputs = await page.evaluate(() => window.__inputs);
  // A shot, pointer included, beside each mark's dump.
  const script = scriptOf(inputs, marks).replace(/^(\d+) dump (\w+)\.dump$/gm, '$&\n$1 shot $2.png');
  const run = runNative('keys', script, site);
  assert.strictEqual(run.status, 0, run.stderr);
  for (const name of Object.keys(marks)) {
    const shot = decode(fs.readFileSync(path.join(tmp, 'native-keys', `${name}.png`))).rgba;
    let differ = 0;
    for (let i = 0; i < 640 * 480 * 4; ++i) if (i % 4 !== 3 && canvases[name][i] !== shot[i]) ++differ;
    assert.strictEqual(differ, 0, `${name}: the page's screen differs from the native shot in ${differ} channels`);
  }
  assert.strictEqual(await page.$eval('#message', (e) => e.textContent), 'The game has ended.');
  assert.deepStrictEqual(page.errors, []);
});

// A data file the game cannot do without: the page says what the native program says.
for (const [name, edit] of [
  ['KENO.DAT missing', (d) => fs.rmSync(path.join(d, 'KENO.DAT'))],
  ['KENO.DAT damaged', (d) => fs.truncateSync(path.join(d, 'KENO.DAT'), 1000)],
  ['KENO.DAT empty', (d) => fs.truncateSync(path.join(d, 'KENO.DAT'), 0)],
]) {
  test(`${name}: the native program's line on the page`, async (context) => {
    const dir = siteVariant(name.replace(/ /g, '-'), edit);
    const run = runNative(name.replace(/ /g, '-'), '0 wait\n', dir, WRITES);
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
