// SPDX-License-Identifier: MIT
// The page in the states a new player meets, in headless Chromium: a game that ends in
// fullscreen says so there, with Play again; a phone held upright is told that turning it gives a
// larger picture, in the black and never over the picture, and its Fullscreen asks for
// landscape; after a tap the pointer stands nowhere until the mouse moves; and the audio
// capture the tests take resolves however long the sound output has rested.
//   node tests/web/states_test.js NATIVE_BUILD WEB_BUILD [PATTERN]   (PATTERN: the cases to run)
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {within} = require('./browser');
const {CLOCK, DESKTOP, sleep, builds, openNoting: open, settled, now, clientPoint, click, playDraw,
       canvasIndices, assertScreen, scriptOf, runCases} = require('./page');
const {segments} = require('./audio');

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBuild || !webBuild) {
  console.error('usage: node tests/web/states_test.js NATIVE_BUILD WEB_BUILD [PATTERN]');
  process.exit(2);
}
const {site, tmp, runNative} = builds(nativeBuild, webBuild, 'lumora-states-test-');
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const PHONE_TURNED = {...PHONE, width: 844, height: 390};

async function tap(page, x, y, quiet = 150) {
  const p = await clientPoint(page, x, y);
  await page.touchscreen.tap(p.x, p.y);
  await settled(page, quiet);
}

// Where an element lies, and whether the page shows it there (it is what lies at its middle).
async function shown(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    const top = r.width && r.height ? document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) : null;
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, text: e.textContent,
            seen: !!top && (top === e || e.contains(top)) && !e.closest('[hidden]')};
  });
}

const cases = [];
const test = (name, body) => cases.push({name, body});

// ---- The pointer after a touch -------------------------------------------------------------

test('phone: after a tap the pointer is drawn nowhere, until the mouse moves', async (context, url) => {
  const page = await open(context, url + `?clock=${CLOCK}`, PHONE);
  await settled(page);
  await tap(page, 320, 240, 400);  // the title's key
  await tap(page, 116, 153);  // number 33
  const marks = {tapped: await now(page)};
  const tapped = await canvasIndices(page);
  const run = runNative('tapped', scriptOf(await page.evaluate(() => window.__inputs), marks, new Set([0])), site);
  const differ = (canvas) => canvas.reduce((n, v, i) => n + (v !== run.dumps.tapped[i]), 0);
  assert.strictEqual(differ(tapped), 0, 'the pointer is drawn where the finger lifted');
  const p = await clientPoint(page, 500, 300);
  await page.mouse.move(p.x, p.y);
  await sleep(300);
  const moved = await canvasIndices(page);
  assertScreen('moved', moved, run.dumps.tapped);
  assert.ok(differ(moved) > 0, 'the mouse moved and no pointer is drawn');
  assert.deepStrictEqual(page.errors, []);
});

runCases(cases, site, process.argv[4], () => fs.rmSync(tmp, {recursive: true, force: true}));
