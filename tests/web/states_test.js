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
const {CLOCK, DESKTOP, PHONE, sleep, builds, openNoting: open, settled, now, clientPoint, click, tap,
       playDraw, canvasIndices, assertScreen, scriptOf, runCases} = require('./page');
const {segments} = require('./audio');

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBuild || !webBuild) {
  console.error('usage: node tests/web/states_test.js NATIVE_BUILD WEB_BUILD [PATTERN]');
  process.exit(2);
}
const {site, tmp, runNative} = builds(nativeBuild, webBuild, 'lumora-states-test-');
const PHONE_TURNED = {...PHONE, width: 844, height: 390};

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

// ---- Fullscreen ----------------------------------------------------------------------------

// A game that ends in fullscreen: the message and Play again are seen there. Fullscreen comes
// from the page's button, tapped on a phone (which asks for landscape too) or reached by Tab and
// pressed with Enter on a desktop during the draw.
for (const how of ['a phone taps Fullscreen, then the quit button',
                   'Tab and Enter on Fullscreen during a draw, then the quit button']) {
  const phone = how.startsWith('a phone');
  test(`fullscreen: ${how}; the end is said inside the fullscreen, with Play again`, async (context, url) => {
    const page = await context.newPage();
    await page.setViewport(phone ? PHONE : DESKTOP);
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(e.message));
    // What the page asks of the screen's orientation (headless Chromium grants no lock).
    await page.evaluateOnNewDocument(() => {
      window.__locks = [];
      if (screen.orientation) {
        screen.orientation.lock = (o) => { window.__locks.push(o); return Promise.resolve(); };
      }
    });
    await page.goto(url + `?clock=${CLOCK}`);
    await settled(page);
    const full = () => page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
    if (phone) {
      await page.tap('#fullscreen');
      await full();
      await tap(page, 320, 240, 400);
      assert.deepStrictEqual(await page.evaluate(() => window.__locks), ['landscape']);
    } else {
      await page.keyboard.press('Enter');
      await settled(page);
      await click(page, 116, 27);
      await click(page, 128, 450);
      await click(page, 28, 450);
      await sleep(1500);  // the draw is on
      await page.keyboard.press('Tab');
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'fullscreen');
      await page.keyboard.press('Enter');
      await full();
      await settled(page, 600, 60000);
      assert.deepStrictEqual(await page.evaluate(() => window.__locks), [], 'a desktop asked for landscape');
    }
    // The bar takes no room in fullscreen while it has nothing to say.
    assert.deepStrictEqual((await shown(page, '#bar')).seen, false, 'the bar shows in fullscreen');
    const quit = await clientPoint(page, 428, 450);
    if (phone) await page.touchscreen.tap(quit.x, quit.y);
    else await page.mouse.click(quit.x, quit.y);
    await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 10000});
    // The layout makes room for them: until Play again is what lies at its middle, or 10 s.
    await page.waitForFunction(() => {
      const r = document.getElementById('again').getBoundingClientRect();
      return r.width > 0 && document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) ===
                            document.getElementById('again');
    }, {timeout: 10000, polling: 50}).catch(() => {});
    assert.ok(await page.evaluate(() => document.fullscreenElement !== null), 'the page left fullscreen');
    const message = await shown(page, '#message'), again = await shown(page, '#again');
    assert.strictEqual(message.text, 'The game has ended.');
    assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'again',
                       'Play again has not the focus');
    assert.ok(message.seen, `the message is not seen in fullscreen: ${JSON.stringify(message)}`);
    assert.ok(again.seen, `Play again is not seen in fullscreen: ${JSON.stringify(again)}`);
    const picture = await shown(page, '#screen');
    for (const e of [message, again]) {
      assert.ok(e.right <= picture.left + 0.01 || e.left >= picture.right - 0.01 ||
                e.bottom <= picture.top + 0.01 || e.top >= picture.bottom - 0.01, 'it lies over the picture');
    }
    assert.deepStrictEqual(page.errors, []);
  });
}

// ---- A phone held upright ------------------------------------------------------------------

test('a phone held upright is told, below the picture, that turning it gives a larger one; ' +
     'turned, or a tall window with a mouse, it is not', async (context, url) => {
  const page = await open(context, url, PHONE);
  await settled(page);
  const hint = await shown(page, '#turn');
  const picture = await shown(page, '#screen');
  assert.ok(hint.seen, `the hint is not seen: ${JSON.stringify(hint)}`);
  assert.match(hint.text, /^Turn the phone on its side for a larger picture\.$/);
  assert.ok(hint.top >= picture.bottom - 0.01, `the hint ${JSON.stringify(hint)} is not below the picture ${JSON.stringify(picture)}`);
  const stage = await shown(page, '#stage');
  assert.ok(hint.bottom <= stage.bottom + 0.01, 'the hint leaves the black below the picture');
  // Larger than the game's own text, which is 8 game pixels tall.
  const px = await page.$eval('#turn', (e) => parseFloat(getComputedStyle(e).fontSize));
  assert.ok(px >= 2 * 8 * (picture.bottom - picture.top) / 480, `the hint's text is ${px} px`);
  for (const viewport of [PHONE_TURNED, {width: 600, height: 900}]) {
    await page.setViewport(viewport);
    await page.waitForFunction(() => document.getElementById('turn').hidden, {timeout: 10000, polling: 50})
      .catch(() => {});
    assert.strictEqual(await page.$eval('#turn', (e) => e.hidden), true,
                       `the hint shows at ${viewport.width} x ${viewport.height}`);
  }
});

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
  await settled(page, 150);
  const moved = await canvasIndices(page);
  assertScreen('moved', moved, run.dumps.tapped);
  assert.ok(differ(moved) > 0, 'the mouse moved and no pointer is drawn');
  assert.deepStrictEqual(page.errors, []);
});

// ---- The tests' own audio capture ------------------------------------------------------------

// The capture of what the audio thread played is taken long after the output has rested. Here
// the audio thread gets no message while its context is suspended, as a browser may have it
// (its rendering thread does not run then); the capture must resolve all the same, with the
// sound played before the rest.
test('a capture of the sound played resolves after the output has rested', async (context, url) => {
  const page = await open(context, url, DESKTOP);
  await page.evaluateOnNewDocument(() => {
    const Real = window.AudioWorkletNode;
    window.AudioWorkletNode = class extends Real {
      constructor(audio, ...rest) {
        super(audio, ...rest);
        const send = this.port.postMessage.bind(this.port);
        const held = [];
        audio.addEventListener('statechange', () => {
          if (audio.state === 'running') held.splice(0).forEach((m) => send(...m));
        });
        this.port.postMessage = (...m) => (audio.state === 'running' ? send(...m) : held.push(m));
      }
    };
  });
  await page.reload();
  await settled(page);
  await page.keyboard.press('Enter');
  await settled(page);
  await page.evaluate(() => Module.lumora.startCapture('played'));
  await click(page, 116, 27);  // a pick, with its sound
  await page.waitForFunction(() => Module.lumora.audioState() === 'resting', {timeout: 10000, polling: 100});
  await sleep(1000);
  const played = await within(10000, 'the capture did not resolve',
                              page.evaluate(() => Module.lumora.takeCapture().then((a) => Array.from(a))));
  assert.ok(segments(Int16Array.from(played)).length >= 1, 'the capture holds no sound');
  assert.deepStrictEqual(page.errors, []);
});

runCases(cases, site, process.argv[4], () => fs.rmSync(tmp, {recursive: true, force: true}));
