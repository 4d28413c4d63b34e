// SPDX-License-Identifier: MIT
// The page for a player who cannot see it or has no mouse, read through Chromium's accessibility
// tree (the DevTools protocol's Accessibility domain), as a screen reader reads it: the canvas has
// the focus at once, Tab reaches every button of the bar by its name, the live regions are there
// before anything is said; a whole game played by keys puts in them, phrase by phrase, what the
// native runner says of the same game (`say` lines); and the Speech button (F2 too) speaks the
// phrases with the browser's speech, a new phrase cutting off a stale one of its kind only.
//   node tests/web/speech_test.js NATIVE_BUILD WEB_BUILD [PATTERN]   (PATTERN: the cases to run)
'use strict';
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const {spawnSync} = require('child_process');
const {builds, openKeeping, settled, runCases} = require('./page');

const [nativeBuild, webBuild] = process.argv.slice(2).map((p) => path.resolve(p));
if (!nativeBuild || !webBuild) {
  console.error('usage: node tests/web/speech_test.js NATIVE_BUILD WEB_BUILD [PATTERN]');
  process.exit(2);
}
const {native, site, tmp} = builds(nativeBuild, webBuild, 'lumora-speech-test-');

// ---- The accessibility tree ------------------------------------------------------------------

async function axTree(page) {
  if (!page.ax) {
    page.ax = await page.target().createCDPSession();
    await page.ax.send('Accessibility.enable');
  }
  const {nodes} = await page.ax.send('Accessibility.getFullAXTree');
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const property = (n, name) => (n.properties || []).find((p) => p.name === name)?.value.value;
  // The text a node holds: its static texts, in order.
  const text = (n) => n.role?.value === 'StaticText' ? n.name.value
    : (n.childIds || []).map((id) => byId.get(id)).filter(Boolean).map(text).join(' ');
  return {nodes, property, text};
}

// The live regions the tree has, in the page's order: {live, atomic, text}. (A live region's
// descendants carry its properties too: only the outermost counts.)
async function liveRegions(page) {
  const {nodes, property, text} = await axTree(page);
  return nodes.filter((n) => property(n, 'live') && property(n, 'live') !== 'off' &&
                             property(n, 'root') === undefined)
    .map((n) => ({live: property(n, 'live'), atomic: property(n, 'atomic'), text: text(n)}));
}

// ---- The page --------------------------------------------------------------------------------

// Before the page's own scripts: every phrase put in a live region, in window.__said as
// {kind, text}; and a stand-in for the browser's speech that notes what it is told
// (window.__speech: ['speak', text] and ['cancel']) and ends the utterance it speaks only when
// the test says (window.__endUtterance()). Headless Chromium has no voice to speak with.
async function noteSpeech(page) {
  await page.evaluateOnNewDocument(() => {
    window.__said = [];
    new MutationObserver((records) => {
      for (const r of records) {
        for (const n of r.addedNodes) {
          const region = r.target;
          if (region.dataset && region.dataset.kind) window.__said.push({kind: region.dataset.kind, text: n.textContent});
        }
      }
    }).observe(document, {childList: true, subtree: true});
    window.__speech = [];
    let current = null;
    const synthesis = {
      speak(u) { window.__speech.push(['speak', u.text]); current = u; },
      cancel() {
        window.__speech.push(['cancel']);
        const was = current;
        current = null;
        // As browsers do: the utterance cut off ends with an error, a moment later.
        if (was && was.onerror) setTimeout(() => was.onerror({error: 'interrupted'}), 0);
      },
    };
    window.__endUtterance = () => {
      const was = current;
      current = null;
      if (was && was.onend) was.onend({});
    };
    Object.defineProperty(window, 'speechSynthesis', {value: synthesis, configurable: true});
  });
}

async function openSpeaking(context, url) {
  const page = await openKeeping(context, url);
  await noteSpeech(page);
  await page.reload();
  return page;
}

const said = (page) => page.evaluate(() => window.__said);
const spoken = (page) => page.evaluate(() => window.__speech);
const pressed = (page) => page.$eval('#speech', (b) => b.getAttribute('aria-pressed'));
const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);

// Presses Tab until the button `id` has the focus; the names of the controls passed on the way,
// as the accessibility tree gives them (that of the focused node after each Tab).
async function tabTo(page, id) {
  const names = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press('Tab');
    const {nodes, property} = await axTree(page);
    const node = nodes.find((n) => property(n, 'focused') && n.role?.value !== 'RootWebArea');
    names.push(node ? `${node.role.value} ${node.name?.value || ''}`.trim() : '(none)');
    if ((await focused(page)) === id) return names;
  }
  throw new Error(`Tab never reached #${id}: ${names.join(', ')}`);
}

// The live regions as the tree reads them must hold the latest phrase of each kind said so far.
const KINDS = ['screen', 'cursor', 'pick', 'bet', 'draw', 'result', 'reading'];
async function assertRegions(page, what) {
  const latest = {};
  for (const p of await said(page)) latest[p.kind] = p.text;
  const texts = (await liveRegions(page)).map((r) => r.text);
  assert.deepStrictEqual(texts, KINDS.map((k) => latest[k] || ''), `${what}: the live regions read otherwise`);
}

// Waits until more than `n` phrases have been said, or one of `kind` after the `n`th.
async function saidMore(page, n, kind = null) {
  await page.waitForFunction((m, k) => window.__said.slice(m).some((p) => !k || p.kind === k),
                             {timeout: 60000, polling: 50}, n, kind).catch(async () => {
    const last = (await said(page)).slice(-3).map((p) => `${p.kind}: ${p.text}`);
    throw new Error(`nothing ${kind ? `of the kind ${kind} ` : ''}was said after ${JSON.stringify(last)}`);
  });
}

// ---- The cases -------------------------------------------------------------------------------

const cases = [];
const test = (name, body) => cases.push({name, body});

test('the canvas has the focus at load, Tab names every button, the live regions are there at once', async (context, url) => {
  const page = await openSpeaking(context, url);
  await settled(page);
  assert.strictEqual(await focused(page), 'screen', 'the canvas has not the focus once the page has loaded');
  const regions = await liveRegions(page);
  assert.strictEqual(regions.length, 7, `${regions.length} live regions in the tree`);
  for (const r of regions) {
    assert.strictEqual(r.live, 'polite');
    assert.strictEqual(r.atomic, true);
  }
  // The picture tells how to play by ear.
  const {nodes: all} = await axTree(page);
  const screen = all.find((n) => n.name?.value === 'Lumora, the game\'s screen');
  assert.match(screen?.description?.value || '', /The Speech button, or F2, speaks it/);
  // Every button the bar shows now, each a named button of the tree; Tab goes round to them.
  const names = await tabTo(page, 'open');
  assert.deepStrictEqual(names, ['button Fullscreen', 'button Screenshot', 'button Speech',
                                 'button Save recording', 'button Open recording']);
  // The Speech button tells its state.
  const {nodes, property} = await axTree(page);
  const speech = nodes.find((n) => n.role?.value === 'button' && n.name?.value === 'Speech');
  assert.strictEqual(property(speech, 'pressed'), 'false');
  assert.deepStrictEqual(page.errors, []);
});

test('Speech and F2 speak the phrases: a new one cuts off its own kind only, the choice is kept', async (context, url) => {
  const page = await openSpeaking(context, url);
  await settled(page);
  const before = (await said(page)).length;
  const say = (kind, text) => page.evaluate((k, t) => Module.lumora.say(k, t), kind, text);
  const end = () => page.evaluate(() => window.__endUtterance());
  const since = async (n) => (await spoken(page)).slice(n);

  // Off at first: phrases go to the live regions only.
  await say(1, 'cursor on 1');
  assert.deepStrictEqual(await spoken(page), []);

  // On by keys alone: Tab to the button, Enter; the focus goes back to the game.
  await tabTo(page, 'speech');
  await page.keyboard.press('Enter');
  assert.strictEqual(await pressed(page), 'true');
  assert.strictEqual(await focused(page), 'screen');
  assert.deepStrictEqual(await spoken(page), [['speak', 'Speech on']]);

  // Cursor phrases wait while another kind is spoken; the later replaces the earlier there.
  let n = (await spoken(page)).length;
  await say(1, 'cursor on 2');
  await say(1, 'cursor on 3');
  assert.deepStrictEqual(await since(n), []);
  await end();
  assert.deepStrictEqual(await since(n), [['speak', 'cursor on 3']]);
  // One of the kind being spoken cuts it off; one of another kind waits for it.
  n = (await spoken(page)).length;
  await say(1, 'cursor on 4');
  await say(2, 'picked 4');
  assert.deepStrictEqual(await since(n), [['cancel'], ['speak', 'cursor on 4']]);
  // The cut-off utterance's late end (a timer of the page's) changes nothing: a timer set after
  // it runs after it.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
  assert.deepStrictEqual(await since(n), [['cancel'], ['speak', 'cursor on 4']]);
  await end();
  assert.deepStrictEqual(await since(n), [['cancel'], ['speak', 'cursor on 4'], ['speak', 'picked 4']]);

  // Every phrase is in its kind's live region, the latest of each kind read there.
  const all = (await said(page)).slice(before);
  assert.deepStrictEqual(all.map((p) => `${p.kind}: ${p.text}`),
                         ['cursor: cursor on 1', 'cursor: cursor on 2', 'cursor: cursor on 3',
                          'cursor: cursor on 4', 'pick: picked 4']);
  const texts = (await liveRegions(page)).map((r) => r.text);
  assert.ok(texts.includes('cursor on 4') && texts.includes('picked 4'), `the regions read ${JSON.stringify(texts)}`);

  // F2 turns it off, saying so, and the next phrase is not spoken; so it stays over a reload.
  await end();
  n = (await spoken(page)).length;
  await page.keyboard.press('F2');
  assert.strictEqual(await pressed(page), 'false');
  await say(1, 'cursor on 5');
  assert.deepStrictEqual(await since(n), [['speak', 'Speech off']]);
  await page.reload();
  await settled(page);
  assert.strictEqual(await pressed(page), 'false');
  await page.keyboard.press('F2');
  await page.reload();
  await settled(page);
  assert.strictEqual(await pressed(page), 'true');
  assert.deepStrictEqual(page.errors, []);
});

test('a whole game by keys: the live regions say, phrase by phrase, what the native runner says of it', async (context, url) => {
  const page = await openSpeaking(context, url + '?clock=4242');
  await settled(page);
  await assertRegions(page, 'the title');
  // Past the title, 7 typed and picked, the cursor down to 27 and right to 28, picked; two coins,
  // the state read aloud.
  for (const key of ['Enter', '7', 'Enter', 'ArrowDown', 'ArrowDown', 'ArrowRight', 'Enter', 'c', 'c',
                     's']) {
    const n = (await said(page)).length;
    await page.keyboard.press(key);
    await saidMore(page, n);
    await settled(page, 150);
    await assertRegions(page, `the key ${key}`);
  }
  // PLAY, the draw to its end, and the board cleared after it.
  const drawn = (await said(page)).length;
  await page.keyboard.press('p');
  await saidMore(page, drawn, 'result');
  const result = (await said(page)).findIndex((p, i) => i >= drawn && p.kind === 'result');
  await saidMore(page, result + 1, 'screen');
  await settled(page, 400, 60000);
  await assertRegions(page, 'the draw\'s end');
  // Q twice ends the game; its recording, replayed natively with --speak, says the same.
  await page.keyboard.press('q');
  await page.keyboard.press('q');
  await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 10000});
  await page.click('#save');
  await page.waitForFunction(() => window.__saved !== null, {timeout: 10000});
  const recording = (await page.evaluate(() => window.__saved)).text;
  fs.writeFileSync(path.join(tmp, 'keys.rec'), recording);
  const run = spawnSync(native, ['--headless', '--data', site, '--replay', 'keys.rec', '--speak', '--log', '-'],
                        {cwd: tmp, encoding: 'utf8'});
  assert.strictEqual(run.status, 0, `the native replay of the page's game: ${run.stderr}`);
  const nativeSaid = run.stdout.split('\n').filter((l) => / say /.test(l)).map((l) => l.replace(/^\d+ say /, ''));
  const pageSaid = (await said(page)).map((p) => p.text);
  assert.ok(nativeSaid.length > 30, `the native replay said ${nativeSaid.length} phrases`);
  assert.deepStrictEqual(pageSaid, nativeSaid);
  assert.deepStrictEqual(page.errors, []);
});

runCases(cases, site, process.argv[4], () => fs.rmSync(tmp, {recursive: true, force: true}));
