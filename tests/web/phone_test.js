// SPDX-License-Identifier: MIT
// The page on a phone and on any screen, in headless Chromium: taps play a whole game as the
// native runner plays it (a tap on the title is a key, not a press); at every size the picture
// is whole, as large as the window allows, made of even blocks of device pixels and covered by
// nothing; the browser keeps its keys; the page installs, plays offline, takes a new build and
// lives through a damaged cache; every start-up failure is said in words.
//   node tests/web/phone_test.js NATIVE_BUILD WEB_BUILD [PATTERN]   (PATTERN: the cases to run)
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {spawnSync} = require('child_process');
const {serveDir} = require('./browser');
const {CLOCK, DESKTOP, PHONE, sleep, builds, openNoting: open, settled, now, clientPoint, click, tap,
       playDraw, canvasIndices, assertScreen, scriptOf, runCases} = require('./page');
const png = require('./png');

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBuild || !webBuild) {
  console.error('usage: node tests/web/phone_test.js NATIVE_BUILD WEB_BUILD [PATTERN]');
  process.exit(2);
}
const {site, tmp, siteVariant, runNative} = builds(nativeBuild, webBuild, 'lumora-phone-test-');
const source = path.join(__dirname, '..', '..');

// ---- Sites and native runs -------------------------------------------------------------------

// The service worker of `dir` written anew for its files, as the build writes it.
function newWorker(dir) {
  const files = fs.readdirSync(dir).filter((f) => f !== 'sw.js');
  const run = spawnSync('cmake', [`-DSITE_DIR=${dir}`, `-DTEMPLATE=${source}/host/web/sw.js.in`,
                                  `-DOUTPUT=${dir}/sw.js`, `-DFILES=${files.join(';')}`, '-P',
                                  `${source}/host/web/site_version.cmake`], {encoding: 'utf8'});
  assert.strictEqual(run.status, 0, run.stderr);
}

// What a terminal shows last of a stream: the lines after its last empty one.
function lastMessage(text) {
  const lines = text.replace(/\n$/, '').split('\n');
  const blank = lines.lastIndexOf('');
  return lines.slice(blank + 1).join('\n');
}

// ---- The page --------------------------------------------------------------------------------

const PICKS = [[292, 27], [73, 69], [204, 111], [116, 153], [29, 195], [336, 195]];
const TITLE_TAP = [116, 27];  // over number 3 of the board that comes next

// A whole game by touch: a tap on the title, over a number of the board; picks, two coins, PLAY,
// the draw to its end. Returns the marks, the screens and the inputs.
async function tapGame(page) {
  const marks = {}, screens = {};
  const mark = async (name) => {
    marks[name] = await now(page);
    screens[name] = await canvasIndices(page);
  };
  await settled(page);
  await mark('title');
  await tap(page, ...TITLE_TAP, 400);
  await mark('board');
  for (const [x, y] of PICKS) await tap(page, x, y);
  for (let i = 0; i < 2; ++i) await tap(page, 128, 450);
  await mark('picked');
  await playDraw(page, 'tap');
  await mark('drawn');
  return {marks, screens, inputs: await page.evaluate(() => window.__inputs)};
}

// The page's own message and whether it is in the error style.
async function message(page) {
  return page.$eval('#message', (e) => ({text: e.textContent, error: e.classList.contains('error')}));
}

// ---- Geometry --------------------------------------------------------------------------------

// Draws a pattern on the canvas in which every game pixel's colour says where it is, takes a
// screenshot and finds, for every device pixel column and row the picture covers, the game
// column and row it shows. Fails on a device pixel that shows anything but its column's and
// row's game pixel.
async function deviceBlocks(page, ratio) {
  await page.evaluate(() => {
    const c = document.getElementById('screen').getContext('2d');
    const image = c.createImageData(640, 480);
    for (let y = 0; y < 480; ++y) {
      for (let x = 0; x < 640; ++x) {
        const i = 4 * (y * 640 + x);
        image.data.set([x & 255, y & 255, 0x81 | (x >> 8) << 4 | (y >> 8) << 2, 255], i);
      }
    }
    c.putImageData(image, 0, 0);
  });
  const shot = png.decode(Buffer.from(await page.screenshot({type: 'png'})));
  const rect = await page.$eval('#screen', (e) => {
    const r = e.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const at = (x, y) => {
    const i = 4 * (y * shot.width + x);
    const [r, g, b] = shot.rgba.subarray(i, i + 3);
    if ((b & 0x83) !== 0x81) return null;
    return {x: r | ((b >> 4) & 3) << 8, y: g | ((b >> 2) & 3) << 8};
  };
  // The picture's device pixels, from the middle row and column outwards. Only what lies within
  // a few device pixels of the canvas counts: a button's text below or beside it may happen to
  // have a colour of the pattern.
  const midY = Math.round((rect.top + rect.height / 2) * ratio);
  const midX = Math.round((rect.left + rect.width / 2) * ratio);
  const from = (v) => Math.max(0, Math.floor(v * ratio) - 2);
  const to = (v, most) => Math.min(most, Math.ceil(v * ratio) + 2);
  const columns = [], rows = [];
  let left = -1, top = -1;
  for (let x = from(rect.left); x < to(rect.left + rect.width, shot.width); ++x) {
    const p = at(x, midY);
    if (!p) continue;
    if (left < 0) left = x;
    columns.push(p.x);
  }
  for (let y = from(rect.top); y < to(rect.top + rect.height, shot.height); ++y) {
    const p = at(midX, y);
    if (!p) continue;
    if (top < 0) top = y;
    rows.push(p.y);
  }
  for (let y = 0; y < rows.length; ++y) {
    for (let x = 0; x < columns.length; ++x) {
      const p = at(left + x, top + y);
      if (!p || p.x !== columns[x] || p.y !== rows[y]) {
        throw new Error(`device pixel (${left + x}, ${top + y}) shows ${p ? `(${p.x}, ${p.y})` : 'no game pixel'}, ` +
                        `not (${columns[x]}, ${rows[y]})`);
      }
    }
  }
  return {left, top, columns, rows};
}

// The lengths of the runs of equal game columns (or rows), which must be 0, 1, ... in turn.
function runs(what, sequence, count) {
  const lengths = [];
  for (let i = 0; i < sequence.length; ++i) {
    if (i > 0 && sequence[i] === sequence[i - 1]) {
      ++lengths[lengths.length - 1];
      continue;
    }
    assert.strictEqual(sequence[i], lengths.length, `${what}: game pixel ${lengths.length} is ` +
                       `followed by ${sequence[i]}`);
    lengths.push(1);
  }
  assert.strictEqual(lengths.length, count, `${what}: ${lengths.length} of ${count} game pixels show`);
  return lengths;
}

// ---- The cases -------------------------------------------------------------------------------

const cases = [];
const test = (name, body, more = {}) => cases.push({name, body, ...more});

test('phone: a tap leaves the title and picks nothing; taps play a whole game as natively',
     async (context, url) => {
  const page = await open(context, url + `?clock=${CLOCK}`, PHONE);
  const game = await tapGame(page);
  assert.deepStrictEqual(game.inputs.filter((e) => e.type.startsWith('mouse')).map((e) => e.type), [],
                         'taps made mouse events');
  const run = runNative('phone', scriptOf(game.inputs, game.marks, new Set([0])), site);
  for (const name of Object.keys(game.marks)) assertScreen(name, game.screens[name], run.dumps[name]);
  // The quit button ends the game, by touch too.
  await tap(page, 428, 450).catch(() => {});
  await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 10000});
  assert.deepStrictEqual(await message(page), {text: 'The game has ended.', error: false});
  assert.deepStrictEqual(page.errors, []);
}, {firefox: true});

// A pinch (two fingers drawn apart), then a swipe (one finger drawn up and to the left), then a
// long press (a finger held 1.2 s) around client point `c`, as a touch screen gives them (headless
// Chromium's Input.synthesizePinchGesture and synthesizeScrollGesture move not even a plain page).
// Gives the visual viewport after the pinch and after the swipe, and every kind of touch event
// that reached the canvas with whether it was cancelled.
async function gestures(page, c) {
  const client = await page.createCDPSession();
  await page.evaluate(() => {
    window.__touches = [];
    for (const type of ['touchstart', 'touchmove', 'touchend', 'touchcancel']) {
      window.addEventListener(type, (e) => {
        if (e.target.id !== 'screen') return;
        window.__touches.push(`${e.type} ${e.defaultPrevented ? 'cancelled' : 'taken'}`);
      });
    }
  });
  const viewport = () => page.evaluate(() => ({scale: visualViewport.scale, x: visualViewport.pageLeft,
                                                y: visualViewport.pageTop, scrolled: scrollX + scrollY}));
  // The viewport once a gesture has had its effect: the same in two looks 100 ms apart.
  const steady = async () => {
    let last = await viewport();
    for (let i = 0; i < 50; ++i) {
      await sleep(100);
      const next = await viewport();
      if (JSON.stringify(next) === JSON.stringify(last)) break;
      last = next;
    }
    return last;
  };
  const touch = (type, points) => client.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const drag = async (points) => {
    await touch('touchStart', points(0));
    for (let i = 1; i <= 20; ++i) {
      await touch('touchMove', points(i / 20));
      await sleep(16);
    }
    await touch('touchEnd', []);
    await sleep(300);
  };
  await drag((f) => [{x: c.x - 15 - 80 * f, y: c.y, id: 0}, {x: c.x + 15 + 80 * f, y: c.y, id: 1}]);
  const pinched = await steady();
  await drag((f) => [{x: c.x + 50 - 100 * f, y: c.y + 100 - 200 * f, id: 0}]);
  const swiped = await steady();
  await touch('touchStart', [{x: c.x, y: c.y, id: 0}]);
  await sleep(1200);
  await touch('touchEnd', []);
  const touches = await page.evaluate(() => window.__touches);
  return {pinched, swiped, touches: Array.from(new Set(touches)).sort()};
}

// The same fingers must first zoom and pan the page with its guard taken off (no touch action of
// its own, touch events left to the browser), or the checks prove nothing. A finger held raises
// no menu and selects nothing in headless Chromium even on a plain page, so the long press is
// checked by what guards against it on a real phone: the canvas's own `touch-action: none` and
// `user-select: none`, and every touch event that reaches it cancelled.
test('phone: pinches, swipes and long presses on the picture neither zoom nor scroll the page',
     async (context, url) => {
  const still = {scale: 1, x: 0, y: 0, scrolled: 0};
  const bare = await open(context, url, PHONE);
  await settled(bare);
  await bare.addStyleTag({content: '#stage, #screen { touch-action: auto !important; }'});
  await bare.evaluate(() => { TouchEvent.prototype.preventDefault = () => {}; });
  const unguarded = await gestures(bare, await clientPoint(bare, 320, 240));
  assert.ok(unguarded.pinched.scale > 1.5,
            `unguarded, a pinch did not zoom: ${JSON.stringify(unguarded.pinched)}`);
  assert.notDeepStrictEqual(unguarded.swiped, unguarded.pinched, 'unguarded, a swipe did not pan');
  assert.deepStrictEqual(unguarded.touches, ['touchend taken', 'touchmove taken', 'touchstart taken']);
  await bare.close();

  const page = await open(context, url, PHONE);
  await settled(page);
  const guarded = await gestures(page, await clientPoint(page, 320, 240));
  assert.deepStrictEqual(guarded.pinched, still, 'a pinch zoomed the page');
  assert.deepStrictEqual(guarded.swiped, still, 'a swipe scrolled the page');
  assert.deepStrictEqual(guarded.touches, ['touchend cancelled', 'touchmove cancelled', 'touchstart cancelled'],
                         'the canvas left touch events to the browser');
  const style = await page.$eval('#screen', (e) => {
    const s = getComputedStyle(e);
    return {touchAction: s.touchAction, userSelect: s.userSelect};
  });
  assert.deepStrictEqual(style, {touchAction: 'none', userSelect: 'none'});
  assert.deepStrictEqual(page.errors, []);
});

// The picture at every size of window: inside it, in the middle of its room (within a CSS
// pixel), covered by nothing, as large as the room beside or below the page's bar allows, every
// game pixel a block of n or n + 1 device pixels (or averaged down where the room is smaller than
// 640 x 480 device pixels). `width` is the
// picture's width in device pixels, `bar` where the bar lies.
const SCREENS = [
  {width: 320, height: 480, picture: 320, bar: 'below'},
  {...PHONE, picture: 1170, bar: 'below'},
  {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, picture: 1560,
   bar: 'beside'},
  {width: 600, height: 450, picture: 544, bar: 'below'},
  {width: 1400, height: 1100, picture: 1280, bar: 'below'},
  {width: 3840, height: 2160, picture: 2880, bar: 'beside'},
];
for (const screen of SCREENS) {
  const ratio = screen.deviceScaleFactor || 1;
  test(`${screen.width} x ${screen.height} at ${ratio} device pixels: the picture whole, ` +
       `${screen.picture} device pixels wide, in even blocks, nothing over it`, async (context, url) => {
    const page = await open(context, url, screen);
    await settled(page);
    const layout = await page.evaluate(() => {
      const box = (e) => {
        const r = e.getBoundingClientRect();
        return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
      };
      const canvas = document.getElementById('screen');
      const c = box(canvas);
      // What the page shows at points all over the picture.
      const over = [];
      for (let i = 0; i <= 8; ++i) {
        for (let j = 0; j <= 8; ++j) {
          const x = c.left + 1 + (c.right - c.left - 2) * i / 8;
          const y = c.top + 1 + (c.bottom - c.top - 2) * j / 8;
          const e = document.elementFromPoint(x, y);
          if (e !== canvas) over.push(`${e ? e.id || e.tagName : 'nothing'} at (${x}, ${y})`);
        }
      }
      const controls = Array.from(document.querySelectorAll('#bar button, #bar p'))
        .filter((e) => e.getClientRects().length)
        .map((e) => ({id: e.id, ...box(e)}));
      return {canvas: c, room: box(document.getElementById('stage')), controls, over,
              smooth: canvas.classList.contains('smooth'), view: {width: innerWidth, height: innerHeight}};
    });
    const c = layout.canvas;
    const inside = (r) => r.left >= -0.01 && r.top >= -0.01 && r.right <= layout.view.width + 0.01 &&
                          r.bottom <= layout.view.height + 0.01;
    assert.ok(inside(c), `the picture ${JSON.stringify(c)} is not inside the window`);
    const middle = (r) => [(r.left + r.right) / 2, (r.top + r.bottom) / 2];
    const [cx, cy] = middle(c), [rx, ry] = middle(layout.room);
    assert.ok(Math.abs(cx - rx) <= 1 && Math.abs(cy - ry) <= 1,
              `the picture ${JSON.stringify(c)} is not in the middle of its room ${JSON.stringify(layout.room)}`);
    assert.deepStrictEqual(layout.over, [], 'something lies over the picture');
    for (const control of layout.controls) {
      assert.ok(inside(control), `${control.id} ${JSON.stringify(control)} is not inside the window`);
      const apart = control.right <= c.left + 0.01 || control.left >= c.right - 0.01 ||
                    control.bottom <= c.top + 0.01 || control.top >= c.bottom - 0.01;
      assert.ok(apart, `${control.id} ${JSON.stringify(control)} overlaps the picture ${JSON.stringify(c)}`);
      if (control.id !== 'fullscreen') continue;
      if (screen.bar === 'below') assert.ok(control.top >= c.bottom - 0.01, 'the bar is not below the picture');
      else assert.ok(control.left >= c.right - 0.01, 'the bar is not beside the picture');
    }
    const width = Math.round((c.right - c.left) * ratio), height = Math.round((c.bottom - c.top) * ratio);
    assert.strictEqual(width, screen.picture, `the picture is ${width} x ${height} device pixels`);
    assert.ok(Math.abs(width * 3 - height * 4) <= 4 * ratio, `the picture is ${width} x ${height} device pixels`);
    if (width < 640) {
      assert.ok(layout.smooth, 'a picture below 640 x 480 device pixels is not averaged down');
      return;
    }
    assert.ok(!layout.smooth, 'a picture of 640 x 480 device pixels or more is averaged');
    const blocks = await deviceBlocks(page, ratio);
    for (const [what, sequence, count, size] of [['columns', blocks.columns, 640, width],
                                                  ['rows', blocks.rows, 480, height]]) {
      assert.strictEqual(sequence.length, size, `${what}: ${sequence.length} device pixels show the picture`);
      const lengths = runs(what, sequence, count);
      const least = Math.min(...lengths), most = Math.max(...lengths);
      assert.ok(most - least <= 1, `${what}: blocks of ${least} to ${most} device pixels`);
    }
    assert.strictEqual(blocks.left, Math.round(c.left * ratio), 'the picture lies off its place');
  });
}

test('keys: the browser keeps its shortcuts and the function keys, Tab reaches the buttons',
     async (context, url) => {
  const page = await open(context, url, DESKTOP);
  await settled(page);
  const title = await canvasIndices(page);
  // Key events as the page would get them, with what became of them.
  const press = (keys) => page.evaluate((list) => list.map((k) => {
    const e = new KeyboardEvent('keydown', {key: k.key, code: k.code || '', ctrlKey: !!k.ctrl,
                                            altKey: !!k.alt, metaKey: !!k.meta, shiftKey: !!k.shift,
                                            bubbles: true, cancelable: true});
    document.getElementById('screen').dispatchEvent(e);
    document.getElementById('screen').dispatchEvent(new KeyboardEvent('keyup', {key: k.key, bubbles: true}));
    return e.defaultPrevented;
  }), keys);
  const browsers = [
    {key: 'F5'}, {key: 'r', code: 'KeyR', ctrl: true}, {key: 'f', code: 'KeyF', ctrl: true},
    {key: 'p', code: 'KeyP', ctrl: true}, {key: 'd', code: 'KeyD', alt: true},
    {key: 'l', code: 'KeyL', meta: true}, {key: 'F1'}, {key: 'F10'}, {key: '+', ctrl: true},
    {key: 'Tab'}, {key: 'Tab', shift: true},
  ];
  const eaten = await press(browsers);
  assert.deepStrictEqual(browsers.filter((k, i) => eaten[i]), [], 'the page ate these');
  await sleep(300);
  assertScreen('title after the browser\'s keys', await canvasIndices(page), title);
  // F11 and F12 are the page's, as they are the window's: fullscreen and back, a screenshot.
  const full = () => page.evaluate(() => document.fullscreenElement !== null);
  assert.deepStrictEqual(await press([{key: 'F11'}]), [true]);
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 5000});
  assert.deepStrictEqual(await press([{key: 'F11'}, {key: 'F12'}]), [true, true]);
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 5000});
  assert.strictEqual(await full(), false);
  // Tab takes the focus to the buttons, where keys are not the game's.
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'fullscreen');
  await page.keyboard.press('Tab');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screenshot');
  await page.keyboard.press('x');
  await sleep(300);
  assertScreen('title with a key on a button', await canvasIndices(page), title);
  // Back on the picture, a key the game takes leaves the title.
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.deepStrictEqual(await press([{key: 'x', code: 'KeyX'}]), [true], 'the game\'s key was not taken');
  await settled(page);
  const board = await canvasIndices(page);
  assert.ok(board.some((v, i) => v !== title[i]), 'the key did not leave the title');
});

// Waits until the service worker controls the page, which it does once it has kept every file.
async function kept(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 20000});
}

test('installs: Chromium finds the page installable, with its icons', async (context, url, browser) => {
  // Not in a context of its own: Chromium installs nothing from one of those.
  const page = await open(browser.defaultBrowserContext(), url, DESKTOP);
  await settled(page);
  await kept(page);
  const client = await page.createCDPSession();
  const {installabilityErrors} = await client.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installabilityErrors, []);
  const {errors, data} = await client.send('Page.getAppManifest');
  assert.deepStrictEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.strictEqual(manifest.name, 'Lumora');
  assert.ok(['standalone', 'fullscreen'].includes(manifest.display), manifest.display);
  assert.strictEqual(manifest.orientation, 'landscape');
  const icons = manifest.icons.map((i) => `${i.src} ${i.sizes} ${i.purpose}`).sort();
  assert.deepStrictEqual(icons, ['lumora-192.png 192x192 any', 'lumora-512.png 512x512 any',
                                 'lumora-maskable-512.png 512x512 maskable']);
  for (const icon of manifest.icons) {
    const side = Number(icon.sizes.split('x')[0]);
    const picture = png.decode(fs.readFileSync(path.join(site, icon.src)));
    assert.deepStrictEqual([picture.width, picture.height], [side, side], icon.src);
  }
});

test('offline: after one visit the page starts and a game plays with the server gone',
     async (context) => {
  const server = await serveDir(site);
  const page = await open(context, server.url + `?clock=${CLOCK}`, DESKTOP);
  await settled(page);
  await kept(page);
  await server.close();
  await page.evaluate(() => { window.__inputs = []; });
  await page.reload();
  await settled(page);
  const marks = {title: await now(page)};
  const title = await canvasIndices(page);
  await page.keyboard.press('Enter');
  await settled(page);
  for (const [x, y] of PICKS.slice(0, 3)) await click(page, x, y);
  await click(page, 128, 450);
  await playDraw(page, 'click');
  marks.drawn = await now(page);
  const drawn = await canvasIndices(page);
  assert.deepStrictEqual(await message(page), {text: '', error: false});
  const run = runNative('offline', scriptOf(await page.evaluate(() => window.__inputs), marks), site);
  assertScreen('title', title, run.dumps.title);
  assertScreen('drawn', drawn, run.dumps.drawn);
  assert.deepStrictEqual(page.errors, []);
}, {firefox: true});

test('a new build on the server: the next visit takes it and drops the old files',
     async (context) => {
  const dir = siteVariant('builds', () => {});
  const server = await serveDir(dir);
  try {
    const page = await open(context, server.url, DESKTOP);
    await settled(page);
    await kept(page);
    const first = await page.evaluate(() => caches.keys());
    // The next build: another page (a mark in it) and a data file changed, and their worker.
    const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
    fs.writeFileSync(path.join(dir, 'index.html'),
                     html.replace('<title>', '<meta name="build" content="2">\n<title>'));
    fs.copyFileSync(path.join(site, 'KNODATA1.DAT'), path.join(dir, 'KNODATA2.DAT'));
    newWorker(dir);
    await page.reload();
    const start = Date.now();
    for (;;) {
      const build = await page.evaluate(() => document.querySelector('meta[name=build]') !== null)
        .catch(() => false);
      if (build) break;
      if (Date.now() - start > 20000) throw new Error('the page never took the new build');
      await sleep(100);
    }
    await settled(page);
    const second = await page.evaluate(() => caches.keys());
    assert.strictEqual(first.length, 1, `caches ${first}`);
    assert.strictEqual(second.length, 1, `caches ${second}`);
    assert.notStrictEqual(second[0], first[0], 'the new build kept the old version');
    const kept2 = await page.evaluate(async () => {
      const cache = await caches.open((await caches.keys())[0]);
      return new Uint8Array(await (await cache.match('KNODATA2.DAT')).arrayBuffer()).length;
    });
    assert.strictEqual(kept2, fs.statSync(path.join(site, 'KNODATA1.DAT')).size,
                       'the cache holds the old build\'s file');
    assert.deepStrictEqual(page.errors, []);
  } finally {
    await server.close();
  }
});

test('a damaged cache: files missing from it come from the network, and the game is whole',
     async (context, url) => {
  const page = await open(context, url + `?clock=${CLOCK}`, DESKTOP);
  await settled(page);
  await kept(page);
  const missing = ['lumora.wasm', 'KNODATA4.DAT', 'KENO.DAT', 'index.html'];
  await page.evaluate(async (names) => {
    const cache = await caches.open((await caches.keys())[0]);
    for (const name of names) await cache.delete(name);
  }, missing);
  await page.reload();
  await settled(page);
  assertScreen('title', await canvasIndices(page), runNative('damaged', '0 wait\n100 dump title.dump\n', site).dumps.title);
  assert.deepStrictEqual(await message(page), {text: '', error: false});
  // The files are kept again.
  const back = await page.evaluate(async (names) => {
    const cache = await caches.open((await caches.keys())[0]);
    return Promise.all(names.map(async (n) => !!(await cache.match(n))));
  }, missing);
  assert.deepStrictEqual(back, missing.map(() => true));
  // With the whole cache gone as well.
  await page.evaluate(async () => { for (const name of await caches.keys()) await caches.delete(name); });
  await page.reload();
  await settled(page);
  assert.deepStrictEqual(await message(page), {text: '', error: false});
  assert.deepStrictEqual(page.errors, []);
});

// A start-up failure: the native program's own words on the page, or the page's for a program
// that cannot load. `fatal` false: the game goes on, and the words stay while the title waits.
const FAILURES = [
  {name: 'KNODATA4.DAT missing', edit: (d) => fs.rmSync(path.join(d, 'KNODATA4.DAT')), fatal: true},
  {name: 'KENO.DAT missing, and the card', edit: (d) => ['KENO.DAT', 'CT-VOICE.DRV'].forEach((f) =>
    fs.rmSync(path.join(d, f))), fatal: true},
  {name: 'CT-VOICE.DRV damaged', edit: (d) => fs.truncateSync(path.join(d, 'CT-VOICE.DRV'), 10), fatal: true},
  {name: 'CT-VOICE.DRV missing', edit: (d) => fs.rmSync(path.join(d, 'CT-VOICE.DRV')), fatal: false},
];
const WASM_FAILED = 'Lumora cannot start: its program, lumora.wasm, is missing from the server or ' +
                    'damaged. Put the whole folder of the web build there again, and load the page again.';
const PAGE_FAILURES = [
  {name: 'lumora.wasm missing', edit: (d) => fs.rmSync(path.join(d, 'lumora.wasm')), words: WASM_FAILED},
  {name: 'lumora.wasm damaged', edit: (d) => fs.truncateSync(path.join(d, 'lumora.wasm'), 5000),
   words: WASM_FAILED},
  {name: 'lumora.wasm not a program', edit: (d) => fs.writeFileSync(path.join(d, 'lumora.wasm'), 'not found\n'),
   words: WASM_FAILED},
  {name: 'lumora.js missing', edit: (d) => fs.rmSync(path.join(d, 'lumora.js')),
   words: 'Cannot load lumora.js from the server: check that the whole folder was put there.'},
];
for (const failure of [...FAILURES, ...PAGE_FAILURES]) {
  test(`words: ${failure.name}`, async (context) => {
    const slug = failure.name.replace(/ /g, '-');
    const dir = siteVariant(slug, failure.edit);
    let want = failure.words;
    if (!want) {
      const run = runNative(slug, '0 wait\n', dir);
      if (failure.fatal) assert.notStrictEqual(run.status, 0, 'the native program went on');
      want = lastMessage(run.stderr || run.stdout);
      assert.ok(want, 'the native program said nothing');
    }
    const server = await serveDir(dir);
    try {
      const page = await open(context, server.url, DESKTOP);
      if (failure.fatal !== false) {
        await page.waitForFunction(() => document.getElementById('message').classList.contains('error'),
                                   {timeout: 15000});
      } else {
        await settled(page);
      }
      assert.deepStrictEqual(await message(page), {text: want, error: failure.fatal !== false});
    } finally {
      await server.close();
    }
  });
}

test('words: the picture has a name, the status a live region, and no JavaScript is said',
     async (context, url) => {
  const page = await open(context, url, DESKTOP);
  await settled(page);
  const client = await page.createCDPSession();
  const {nodes} = await client.send('Accessibility.getFullAXTree');
  const named = nodes.filter((n) => n.name && /Lumora, the game's screen/.test(n.name.value));
  assert.strictEqual(named.length, 1, 'the canvas has no accessible name');
  const status = await page.$eval('#message', (e) => [e.getAttribute('role'), e.getAttribute('aria-live')]);
  assert.deepStrictEqual(status, ['status', 'polite']);
  const off = await context.newPage();
  await off.setJavaScriptEnabled(false);
  await off.goto(url);
  // The sentence shows, and nothing lies over it.
  const shown = await off.evaluate(() => {
    const p = Array.from(document.querySelectorAll('p')).find((e) => /needs JavaScript/.test(e.textContent));
    if (!p) return 'no sentence';
    const r = p.getBoundingClientRect();
    const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return top === p ? p.textContent.replace(/\s+/g, ' ') : `${top ? top.id || top.tagName : 'nothing'} over it`;
  });
  assert.match(shown, /^Lumora needs JavaScript/);
});

runCases(cases, site, process.argv[4], () => fs.rmSync(tmp, {recursive: true, force: true}));
