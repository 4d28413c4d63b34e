// SPDX-License-Identifier: MIT
// What the page tests and benchmarks share: waiting for the page's program, where a screen pixel
// lies on the page, a fast game saved as a recording and its draw against the native replay's,
// and running a file's cases, each in a browser of its own.
'use strict';
const {launch, serveDir, within} = require('./browser');
const {segments} = require('./audio');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the program waits for input with all it drew on the canvas, and has for `quiet` ms.
async function settled(page, quiet = 400, limit = 30000) {
  const start = Date.now();
  for (;;) {
    const ok = await page.evaluate((q) => {
      const l = window.Module && Module.lumora;
      return !!l && l.waitingSince() >= 0 && performance.now() - l.waitingSince() >= q;
    }, quiet);
    if (ok) return;
    if (Date.now() - start > limit) throw new Error('the page never came to wait for input');
    await sleep(50);
  }
}

// Client coordinates of the middle of screen pixel (x, y).
async function clientPoint(page, x, y) {
  return page.evaluate((sx, sy) => {
    const c = document.getElementById('screen').getBoundingClientRect();
    return {x: c.left + (sx + 0.5) * c.width / 640, y: c.top + (sy + 0.5) * c.height / 480};
  }, x, y);
}

// A fresh page that keeps what its "Save recording" would download, in window.__saved.
async function openKeeping(context, url) {
  const page = await context.newPage();
  await page.setViewport({width: 1300, height: 1040});
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.evaluateOnNewDocument(() => {
    window.__saved = null;
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (!this.download.endsWith('.rec')) return click.call(this);
      const name = this.download;
      fetch(this.href).then((r) => r.text()).then((text) => { window.__saved = {name, text}; });
    };
  });
  await page.goto(url);
  return page;
}

async function clickAt(page, x, y) {
  const p = await clientPoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// On a page from openKeeping: the title's key, picks and coins clicked 150 ms apart (some land in
// the pause of the click before), PLAY and the whole draw, the quit button, and Save recording.
// `beforePlay` runs with the board ready. Gives the recording's file name and text, and the
// audio from PLAY's click to the end of the draw: as the page's audio thread played it, or with
// `heard` false as the program rendered it.
async function fastGame(page, heard, beforePlay = async () => {}) {
  await settled(page);
  await page.keyboard.press('Enter');
  await settled(page);
  for (const [x, y] of [[116, 27], [292, 27], [73, 69], [204, 111], [29, 195], [128, 450], [128, 450]]) {
    await clickAt(page, x, y);
    await sleep(150);
  }
  await settled(page);
  await beforePlay();
  await page.evaluate((what) => Module.lumora.startCapture(what), heard ? 'played' : 'rendered');
  await clickAt(page, 28, 450);
  await sleep(3000);
  await settled(page, 600, 60000);
  const played = await page.evaluate(() => Module.lumora.takeCapture().then((a) => Array.from(a)));
  await clickAt(page, 428, 450);
  await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 10000});
  await page.click('#save');
  await page.waitForFunction(() => window.__saved !== null, {timeout: 10000});
  const saved = await page.evaluate(() => window.__saved);
  return {name: saved.name, recording: saved.text, played: Int16Array.from(played)};
}

// The 16-bit samples of a WAV file the native runner wrote (mono, data chunk last).
function wavSamples(wav) {
  const at = wav.indexOf('data', 12, 'latin1');
  const bytes = wav.subarray(at + 8, at + 8 + wav.readUInt32LE(at + 4));
  return new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
}

// What of a sound's tail counts as silence when lengths are compared: below -60 dBFS.
const TAIL = 32;

// The draw of a fastGame against the native replay of its recording (`wav`, what the replay's
// --audio wrote): from PLAY's click to the end of the last sound, on the page and natively; the
// ratio of the two, and how far each sound's length was off, in ms, sorted. Throws when the
// sounds do not pair up.
function compareDraw(game, wav) {
  const got = segments(game.played, TAIL);
  const press = Number(game.recording.split('\n').find((l) => / down 28 450 /.test(l)).split(' ')[0]);
  const want = segments(wavSamples(wav), TAIL).filter((g) => g.start >= press * 48).slice(0, got.length);
  if (got.length < 10 || got.length !== want.length)
    throw new Error(`the page played ${got.length} sounds in the draw, the native replay ${want.length}`);
  const span = (s) => s[s.length - 1].start + s[s.length - 1].frames - s[0].start;
  const ratio = span(got) / span(want);
  const off = got.map((g, i) => Math.abs(g.frames - want[i].frames) / 48).sort((a, b) => a - b);
  const said = `the draw: ${(span(got) / 48).toFixed(0)} ms on the page, ${(span(want) / 48).toFixed(0)} ms ` +
    `natively (${(100 * (ratio - 1)).toFixed(2)}%); sound lengths off by median ` +
    `${off[off.length >> 1].toFixed(2)} ms, max ${off[off.length - 1].toFixed(2)} ms over ${off.length} sounds`;
  return {ratio, off, said};
}

// Runs the cases ({name, body(context, url)}) whose names match `pattern` (a string, or none for
// all) against `site` served on localhost, then `cleanup`; exits with 1 when one failed.
async function runCases(cases, site, pattern, cleanup) {
  const server = await serveDir(site);
  const only = pattern ? new RegExp(pattern) : null;
  const chosen = cases.filter((c) => !only || only.test(c.name));
  let failed = 0;
  try {
    for (const c of chosen) {
      const started = Date.now();
      // Each case in a browser of its own: nothing shared, and a browser that fails takes one
      // case with it.
      // A case that hangs fails by itself after three minutes (a whole game takes one).
      let browser = null;
      try {
        await within(180000, 'it did not end', (async () => {
          browser = await launch();
          await c.body(await browser.createBrowserContext(), server.url);
        })());
        console.log(`ok    ${c.name} (${Date.now() - started} ms)`);
      } catch (e) {
        ++failed;
        console.log(`FAIL  ${c.name}\n      ${e.message}`);
      }
      if (browser) await browser.close();
    }
  } finally {
    await server.close();
    cleanup();
  }
  console.log(failed ? `${failed} of ${chosen.length} failed` : `all ${chosen.length} passed`);
  process.exit(failed ? 1 : 0);
}

module.exports = {sleep, settled, clientPoint, openKeeping, fastGame, wavSamples, compareDraw, runCases};
