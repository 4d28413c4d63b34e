// SPDX-License-Identifier: MIT
// What the page tests and benchmarks share: the native runner and copies of the site, waiting for
// the page's program, where a screen pixel lies on the page, the canvas read back against a native
// dump, the inputs a page got as a native script, a fast game saved as a recording and its draw
// against the native replay's, and running a file's cases, each in a browser of its own.
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {launch, serveDir, within} = require('./browser');
const {segments} = require('./audio');

const CLOCK = 4242;
const DATA = ['KENO.DAT', 'KNODATA1.DAT', 'KNODATA2.DAT', 'KNODATA3.DAT', 'KNODATA4.DAT',
              'CT-VOICE.DRV'];
const DESKTOP = {width: 1300, height: 1040};
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- Sites and native runs -------------------------------------------------------------------

// The native runner of `nativeBuild` and the site of `webBuild`, with a scratch folder `tmp`
// (its name begun with `prefix`) for copies of the site and native runs.
function builds(nativeBuild, webBuild, prefix) {
  const native = path.join(nativeBuild, 'game', 'lumora');
  const site = path.join(webBuild, 'site');
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), prefix));

  // A copy of the site changed by `edit(dir)`.
  function siteVariant(name, edit) {
    const dir = path.join(tmp, name);
    fs.mkdirSync(dir);
    for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(dir, f));
    edit(dir);
    return dir;
  }

  // The native headless runner on `script` with the data files of `dataDir` and `args` besides:
  // its status, output, error stream, dumps (by name) and the audio.wav it wrote (or null).
  function runNative(name, script, dataDir, args = []) {
    const dir = path.join(tmp, 'native-' + name);
    fs.mkdirSync(dir);
    for (const f of DATA) {
      if (fs.existsSync(path.join(dataDir, f))) fs.copyFileSync(path.join(dataDir, f), path.join(dir, f));
    }
    fs.writeFileSync(path.join(dir, 'script.txt'), script);
    const run = spawnSync(native, ['--headless', '--data', '.', '--script', 'script.txt', '--clock',
                                   String(CLOCK), ...args], {cwd: dir, encoding: 'utf8'});
    const dumps = {};
    for (const f of fs.readdirSync(dir)) {
      if (f.endsWith('.dump')) dumps[f.slice(0, -5)] = fs.readFileSync(path.join(dir, f));
    }
    const wav = fs.existsSync(path.join(dir, 'audio.wav')) ? fs.readFileSync(path.join(dir, 'audio.wav')) : null;
    return {status: run.status, stdout: run.stdout, stderr: run.stderr, dumps, wav};
  }

  return {native, site, tmp, siteVariant, runNative};
}

// ---- The page --------------------------------------------------------------------------------

// A fresh page of `context` with `viewport` that keeps its errors in page.errors.
async function newPage(context, viewport) {
  const page = await context.newPage();
  await page.setViewport(viewport);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  return page;
}

// Opens `url` in a fresh page with `viewport`, noting in window.__inputs, in the program's clock,
// every input it got: touches (the finger's first point), mouse buttons and moves, keys.
async function openNoting(context, url, viewport = DESKTOP) {
  const page = await newPage(context, viewport);
  await page.evaluateOnNewDocument(() => {
    window.__inputs = [];
    const note = (e) => {
      const l = window.Module && Module.lumora;
      if (!l) return;
      const point = e.changedTouches ? e.changedTouches[0] : e;
      const c = document.getElementById('screen').getBoundingClientRect();
      const at = (v, from, size, n) =>
        Math.min(n - 1, Math.max(0, Math.floor((Math.trunc(v) - from) * n / size)));
      window.__inputs.push({type: e.type, t: l.now(), key: e.key,
                            x: at(point.clientX, c.left, c.width, 640),
                            y: at(point.clientY, c.top, c.height, 480)});
    };
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel', 'mousedown',
                        'mouseup', 'mousemove', 'keydown'])
      document.addEventListener(type, note, true);
  });
  await page.goto(url);
  return page;
}

// A fresh page that keeps what its "Save recording" would download, in window.__saved.
async function openKeeping(context, url) {
  const page = await newPage(context, DESKTOP);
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

// Waits until the program waits for input with all it drew on the canvas, and has for `quiet` ms.
async function settled(page, quiet = 400, limit = 30000) {
  const start = Date.now();
  for (;;) {
    const ok = await page.evaluate((q) => {
      const l = window.Module && Module.lumora;
      return !!l && l.waitingSince() >= 0 && performance.now() - l.waitingSince() >= q;
    }, quiet).catch(() => false);  // a page that reloads itself answers on its next document
    if (ok) return;
    if (Date.now() - start > limit) throw new Error('the page never came to wait for input');
    await sleep(50);
  }
}

const now = (page) => page.evaluate(() => Module.lumora.now());

// Waits until the program's clock is `from` to `to` ms into a second, so that an input that
// makes the game read the clock gives the same second in both runs.
async function midSecond(page, from, to) {
  for (;;) {
    const ms = (await now(page)) % 1000;
    if (ms >= from && ms <= to) return;
    await sleep(Math.max(5, (from - ms + 1000) % 1000 - 20));
  }
}

// Whole client coordinates of the middle of screen pixel (x, y).
async function clientPoint(page, x, y) {
  return page.evaluate((sx, sy) => {
    const c = document.getElementById('screen').getBoundingClientRect();
    return {x: Math.round(c.left + (sx + 0.5) * c.width / 640),
            y: Math.round(c.top + (sy + 0.5) * c.height / 480)};
  }, x, y);
}

async function clickAt(page, x, y) {
  const p = await clientPoint(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// Clicks screen pixel (x, y), and waits until the program has taken it.
async function click(page, x, y) {
  await clickAt(page, x, y);
  await settled(page, 150);
}

// Taps screen pixel (x, y), and waits until the program has taken it (`quiet` ms of no frame).
async function tap(page, x, y, quiet = 150) {
  const p = await clientPoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
  await settled(page, quiet);
}

// PLAY clicked (`how` 'click') or tapped ('tap') with the program's clock 100 to 400 ms into a
// second, and the draw to its end.
async function playDraw(page, how) {
  await midSecond(page, 100, 400);
  const p = await clientPoint(page, 28, 450);
  const before = await page.evaluate(() => Module.lumora.waitingSince());
  if (how === 'tap') await page.touchscreen.tap(p.x, p.y);
  else await page.mouse.click(p.x, p.y);
  // The program has taken the press once it has left the wait it was in.
  const start = Date.now();
  while ((await page.evaluate(() => Module.lumora.waitingSince())) === before) {
    if (Date.now() - start > 60000) throw new Error('the program never took the press on PLAY');
    await sleep(50);
  }
  await settled(page, 600, 60000);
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
// holds: every pixel that differs lies in one 16 x 16 square. With LUMORA_TEST_KEEP naming a
// folder, both are kept there.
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

// A key the page gives the game as a script writes it: Enter, the arrows (extended), a character;
// null for any other.
function scriptKey(key) {
  const extended = {ArrowUp: 72, ArrowLeft: 75, ArrowRight: 77, ArrowDown: 80};
  if (key === 'Enter') return '13';
  if (extended[key]) return '0:' + extended[key];
  return key.length === 1 ? String(key.charCodeAt(0)) : null;
}

// The native script for what a page from openNoting got, with a dump at each mark. Touches are
// the left button, but for those in `keys` (their touchstart's index among the touches), which
// were Enter.
function scriptOf(inputs, marks, keys = new Set()) {
  const events = [];
  let touch = -1, key = false;
  for (const e of inputs) {
    const t = Math.max(0, Math.round(e.t));
    if (e.type === 'touchstart') {
      key = keys.has(++touch);
      if (key) events.push([t, 'key 13']);
      else events.push([t, `move ${e.x} ${e.y}`], [t, `down ${e.x} ${e.y}`]);
    } else if (e.type === 'touchmove') {
      if (!key) events.push([t, `move ${e.x} ${e.y}`]);
    } else if (e.type === 'touchend' || e.type === 'touchcancel') {
      if (!key) events.push([t, `up ${e.x} ${e.y}`]);
    } else if (e.type === 'mousemove') {
      events.push([t, `move ${e.x} ${e.y}`]);
    } else if (e.type === 'mousedown') {
      events.push([t, `down ${e.x} ${e.y}`]);
    } else if (e.type === 'mouseup') {
      events.push([t, `up ${e.x} ${e.y}`]);
    } else if (e.type === 'keydown' && scriptKey(e.key)) {
      events.push([t, 'key ' + scriptKey(e.key)]);
    } else {
      throw new Error('unexpected input ' + e.type + ' ' + e.key);
    }
  }
  for (const [name, t] of Object.entries(marks)) events.push([Math.round(t), `dump ${name}.dump`]);
  events.sort((a, b) => a[0] - b[0]);
  return ['0 wait', ...events.map(([t, text]) => `${t} ${text}`)].join('\n') + '\n';
}

// ---- Recordings ------------------------------------------------------------------------------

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
  // What beforePlay made the page say may move the picture (the bar grows): PLAY is clicked
  // where the picture stands once the page has been laid out anew.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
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
// --audio wrote): from the draw's first sound (PLAY's own) to the end of its last, on the page
// and natively; the ratio of the two, and how far each sound's length was off, in ms, sorted.
// Throws when the sounds do not pair up.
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

// ---- Running the cases ------------------------------------------------------------------------

// Runs the cases ({name, body(context, url, browser), firefox}) whose names match `pattern` (a
// string, or none for all) against `site` served on localhost, then `cleanup`; exits with 1 when
// one failed. The browser is LUMORA_BROWSER's, chromium by default; firefox runs the cases marked
// `firefox` only (the page's main paths: a second engine, not a second copy of every case).
async function runCases(cases, site, pattern, cleanup) {
  const engine = process.env.LUMORA_BROWSER || 'chromium';
  const server = await serveDir(site);
  const only = pattern ? new RegExp(pattern) : null;
  const chosen = cases.filter((c) => (!only || only.test(c.name)) && (engine !== 'firefox' || c.firefox));
  const label = engine === 'chromium' ? '' : `[${engine}] `;
  let failed = 0;
  try {
    for (const c of chosen) {
      const started = Date.now();
      // Each case in a browser of its own: nothing shared (no service worker or cache carries
      // over), and a browser that fails takes one case with it. A case that hangs fails by itself
      // after three minutes (a whole game takes one).
      let browser = null;
      try {
        await within(180000, 'it did not end', (async () => {
          browser = await launch(engine);
          await c.body(await browser.createBrowserContext(), server.url, browser);
        })());
        console.log(`ok    ${label}${c.name} (${Date.now() - started} ms)`);
      } catch (e) {
        ++failed;
        console.log(`FAIL  ${label}${c.name}\n      ${e.message}`);
      }
      if (browser) await browser.close();
    }
  } finally {
    await server.close();
    cleanup();
  }
  console.log(`${label}${failed ? `${failed} of ${chosen.length} failed` : `all ${chosen.length} passed`}`);
  process.exit(failed ? 1 : 0);
}

module.exports = {CLOCK, DESKTOP, PHONE, sleep, builds, openNoting, openKeeping, settled, now, clientPoint,
                  click, tap, playDraw, canvasIndices, assertScreen, scriptOf, fastGame, wavSamples,
                  compareDraw, runCases};
