// SPDX-License-Identifier: MIT
// Recordings on the page, and its pace: a game played on the page with fast clicks and saved as
// a recording must replay natively to status 0 (the native replay checks the screen at every
// input and at the end) and draw at the native pace; a recording made in a real window, opened on
// the page, must play there to its recorded end; a file opened that is not a whole recording gets
// the native program's line, and the title goes on.
//   node tests/web/recording_test.js NATIVE_BUILD WEB_BUILD WINDOW_RECORDING|- [PATTERN]
// WINDOW_RECORDING: a recording that tests/web/window_recording.sh made ("-": none, that case is
// skipped).
'use strict';
const assert = require('assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawnSync} = require('child_process');
const {settled, runCases, openKeeping: open, fastGame, compareDraw} = require('./page');

const [nativeBuild, webBuild] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const windowRecording = process.argv[4] && process.argv[4] !== '-' ? path.resolve(process.argv[4]) : null;
if (!nativeBuild || !webBuild || !process.argv[4]) {
  console.error('usage: node tests/web/recording_test.js NATIVE_BUILD WEB_BUILD WINDOW_RECORDING|- [PATTERN]');
  process.exit(2);
}
const native = path.join(nativeBuild, 'game', 'lumora');
const site = path.join(webBuild, 'site');
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-recording-test-'));

// The native headless runner in a folder of its own, on the site's data files.
function runNative(name, args, files = {}) {
  const dir = path.join(tmp, name);
  fs.mkdirSync(dir);
  for (const [f, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, f), text);
  const run = spawnSync(native, ['--headless', '--data', site, ...args], {cwd: dir, encoding: 'utf8'});
  return {status: run.status, stderr: run.stderr, dir};
}

const message = (page) => page.$eval('#message', (e) => e.textContent);
// A refusal the game goes on after is said as the program's words are, not as an error.
const plain = (page) => page.$eval('#message', (e) => !e.classList.contains('error'));

const cases = [];
const test = (name, body, more = {}) => cases.push({name, body, ...more});

test('a page game with clicks 150 ms apart, saved, replays natively to status 0 at the page\'s pace', async (context, url) => {
  const page = await open(context, url + '?clock=4242');
  // The program's pace, as it rendered the stream: the audio thread of a busy page may play it
  // with a gap (the benchmarks measure that).
  const game = await fastGame(page, false, async () => {
    await page.click('#save');
    assert.match(await message(page), /^End the game first/);
  });
  assert.match(game.name, /^lumora-\d{8}-\d{6}\.rec$/);

  const run = runNative('fast', ['--replay', 'page.rec', '--audio', 'replay.wav'], {'page.rec': game.recording});
  assert.strictEqual(run.status, 0, `the native replay of the page's recording: ${run.stderr}`);
  assert.strictEqual(run.stderr, '');

  const draw = compareDraw(game, fs.readFileSync(path.join(run.dir, 'replay.wav')));
  console.log(`      ${draw.said}`);
  assert.ok(Math.abs(draw.ratio - 1) <= 0.02, `the draw took ${(100 * (draw.ratio - 1)).toFixed(2)}% longer on the page`);
  assert.deepStrictEqual(page.errors, []);
});

test('a recording made in a window, opened on the page, plays to its recorded end', async (context, url) => {
  if (!windowRecording) {
    console.log('      skipped: no window recording (Xvfb or xdotool missing)');
    return;
  }
  const page = await open(context, url);
  await settled(page);
  const picker = await page.$('#recording');
  await Promise.all([page.waitForNavigation(), picker.uploadFile(windowRecording)]);
  // The recording ends with the quit button: the replay ends there with status 0 when every
  // screen and the end were as recorded, else with 6 and the line that says where it went
  // differently.
  await page.waitForFunction(() => !document.getElementById('again').hidden, {timeout: 90000, polling: 200});
  assert.strictEqual(await message(page), 'The game has ended.');
  assert.deepStrictEqual(page.errors, []);
}, {firefox: true});

// Files that are not whole recordings: the native program's line, and the title takes its key.
const whole = windowRecording ? fs.readFileSync(windowRecording, 'latin1') : '# lumora recording 1\n# clock 1.000 zone 0\n0 key 13\n# end 0 status 0 screen 0000000000000000\n';
for (const [what, name, text, how, firefox] of [
  ['a picture', 'title.png', '\x89PNG\r\n\x1a\n\0\0\0\rIHDR', 'drop', true],
  ['a recording cut short', 'cut.rec', whole.slice(0, whole.lastIndexOf('# end')), 'pick', true],
  ['a recording from a newer version', 'new.rec', whole.replace('recording 1', 'recording 7'), 'drop'],
  ['a name with odd characters', 'a\'b <i>c&amp;.rec', 'not a recording\n', 'pick'],
]) {
  test(`${what} opened on the page: the native program's line, and the title goes on`, async (context, url) => {
    const file = path.join(tmp, `${what.replace(/ /g, '-')}`);
    fs.mkdirSync(file);
    fs.writeFileSync(path.join(file, name), text, 'latin1');
    const run = runNative(`bad-${what.replace(/ /g, '-')}`, ['--replay', name], {[name]: Buffer.from(text, 'latin1')});
    assert.strictEqual(run.status, 2);
    const line = run.stderr.trim();
    assert.ok(line && !line.includes('\n'), `the native program said: ${run.stderr}`);

    const page = await open(context, url);
    await settled(page);
    const before = await page.evaluate(() => document.getElementById('screen').toDataURL());
    await Promise.all([page.waitForNavigation(), how === 'pick'
      ? page.$('#recording').then((picker) => picker.uploadFile(path.join(file, name)))
      : page.evaluate((n, t) => {
        const data = new DataTransfer();
        data.items.add(new File([Uint8Array.from(t, (c) => c.charCodeAt(0))], n));
        document.dispatchEvent(new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}));
      }, name, text)]);
    await settled(page);
    assert.strictEqual(await message(page), line);
    await page.keyboard.press('Enter');
    await settled(page);
    const after = await page.evaluate(() => document.getElementById('screen').toDataURL());
    assert.notStrictEqual(after, before, 'the title took no key after the file');
    assert.ok(await plain(page), 'the refusal is said as an error');
    assert.deepStrictEqual(page.errors, []);
  }, {firefox});
}

// Files larger than the page takes (4 MiB): the head decides. One that is no recording gets the
// native program's line, which is all that lumora --replay would say of it; one with a
// recording's head is sent to lumora --replay.
const BIG = 5 << 20;
for (const [what, head, says] of [
  ['a picture', '\x89PNG\r\n\x1a\n\0\0\0\rIHDR', null],
  ['a recording of a newer version', '# lumora recording 7\n# clock 1.000 zone 0\n', null],
  ['a recording', '# lumora recording 1\n# clock 1.000 zone 0\n',
   'The recording \'big.rec\' is larger than the page can open (4 MiB); replay it with lumora --replay big.rec.'],
]) {
  test(`${what} over 4 MiB opened on the page: ${says ? 'the page says to replay it natively' : 'the native program\'s line'}`,
       async (context, url) => {
    const bytes = Buffer.alloc(BIG, ' ');
    bytes.write(head, 'latin1');
    let want = says;
    if (!want) {
      const run = runNative(`big-${what.replace(/ /g, '-')}`, ['--replay', 'big.rec'], {'big.rec': bytes});
      assert.strictEqual(run.status, 2);
      want = run.stderr.trim();
    }
    const named = path.join(fs.mkdtempSync(path.join(tmp, 'big-')), 'big.rec');
    fs.writeFileSync(named, bytes);
    const page = await open(context, url);
    await settled(page);
    await (await page.$('#recording')).uploadFile(named);
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', {timeout: 10000});
    assert.strictEqual(await message(page), want);
    assert.ok(await plain(page), 'the refusal is said as an error');
    assert.deepStrictEqual(page.errors, []);
  });
}

runCases(cases, site, process.argv[5], () => fs.rmSync(tmp, {recursive: true, force: true}));
