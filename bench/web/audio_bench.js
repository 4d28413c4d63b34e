// SPDX-License-Identifier: MIT
// The page's sound and pace in headless Chromium: the CPU all of Chromium's processes take while
// the board waits for picks (from /proc, over a stretch of seconds), with the page's audio
// output resting (its context suspended, as it is two seconds after the last sound) and with it
// running on in silence (as in those two seconds; the page is told not to rest); the stretches
// come before any busy process is started, and the machine's load average beside them says how
// busy the rest of the machine was. Then fast games on the PC speaker alone, with busy processes
// beside the browser, each saved as a recording and replayed natively: how far each tone's length
// on the page (as its audio thread played it) is off the native one, and how long the draw took,
// from its first sound to its last, against the native replay's.
//   node bench/web/audio_bench.js NATIVE_BUILD WEB_BUILD [GAMES] [IDLE_SECONDS] [BUSY]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn, spawnSync} = require('child_process');
const {launch, serveDir} = require('../../tests/web/browser');
const {sleep, settled, clientPoint, openKeeping, fastGame, compareDraw} = require('../../tests/web/page');

const native = path.join(path.resolve(process.argv[2] || 'build'), 'game', 'lumora');
const site = path.join(path.resolve(process.argv[3] || 'build-web'), 'site');
const games = Number(process.argv[4] || 3);
const idleSeconds = Number(process.argv[5] || 30);
const busy = Number(process.argv[6] || 2);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// CPU seconds used so far by `pid` and every process below it.
function treeSeconds(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'latin1');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({pid: Number(entry), ticks: Number(fields[11]) + Number(fields[12])});
    } catch {}  // gone meanwhile
  }
  let ticks = 0;
  const walk = (p) => {
    for (const c of children.get(p) || []) {
      ticks += c.ticks;
      walk(c.pid);
    }
  };
  walk(pid);
  const self = fs.readFileSync(`/proc/${pid}/stat`, 'latin1');
  const f = self.slice(self.lastIndexOf(')') + 2).split(' ');
  return (ticks + Number(f[11]) + Number(f[12])) / 100;  // USER_HZ is 100 on Linux
}

(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-audio-bench-'));
  const speaker = path.join(tmp, 'site');
  fs.mkdirSync(speaker);
  for (const f of fs.readdirSync(site)) {
    if (f !== 'CT-VOICE.DRV') fs.copyFileSync(path.join(site, f), path.join(speaker, f));
  }
  const server = await serveDir(site);
  const speakerServer = await serveDir(speaker);
  try {
    {
      const browser = await launch();
      const page = await browser.newPage();
      await page.goto(server.url);
      await settled(page);
      await page.keyboard.press('Enter');  // the board, waiting for picks
      await settled(page);
      const pid = browser.process().pid;
      // The CPU over the stretch, with the audio output in `state`.
      const stretch = async (state) => {
        const load = () => Number(fs.readFileSync('/proc/loadavg', 'latin1').split(' ')[0]);
        const before = treeSeconds(pid), start = Date.now(), loadBefore = load();
        await sleep(idleSeconds * 1000);
        const used = treeSeconds(pid) - before, wall = (Date.now() - start) / 1000;
        const now = await page.evaluate(() => Module.lumora.audioState());
        if (now !== state) throw new Error(`the audio output was ${now}, not ${state}, at the stretch's end`);
        console.log(`Chromium's processes while the board waits, audio output ${state}: ` +
                    `${(100 * used / wall).toFixed(2)}% of a core (${wall.toFixed(0)} s; the ` +
                    `machine's load average ${loadBefore.toFixed(2)} to ${load().toFixed(2)})`);
      };
      // A pick's sound starts the output; told not to rest, it runs on in silence.
      await page.evaluate(() => Module.lumora.setRestAfter(Infinity));
      const pick = await clientPoint(page, 29, 27);
      await page.mouse.click(pick.x, pick.y);
      await settled(page, 2500);
      await stretch('running');
      await page.evaluate(() => Module.lumora.setRestAfter(2000));
      await page.mouse.click(pick.x, pick.y);
      await page.waitForFunction(() => Module.lumora.audioState() === 'resting', {timeout: 10000});
      await stretch('resting');
      await browser.close();
    }

    if (games < 1) return;
    const hogs = [];
    for (let i = 0; i < busy; ++i) hogs.push(spawn(process.execPath, ['-e', 'for (;;) {}'], {stdio: 'ignore'}));
    const off = [], ratios = [];
    try {
      for (let g = 0; g < games; ++g) {
        const browser = await launch();
        const context = await browser.createBrowserContext();
        const page = await openKeeping(context, speakerServer.url);
        const game = await fastGame(page, true);
        await browser.close();
        const dir = path.join(tmp, `game${g}`);
        fs.mkdirSync(dir);
        fs.writeFileSync(path.join(dir, 'page.rec'), game.recording);
        const run = spawnSync(native, ['--headless', '--data', speaker, '--replay', 'page.rec', '--audio', 'a.wav'],
                              {cwd: dir, encoding: 'utf8'});
        if (run.status !== 0) throw new Error(`the native replay ended with ${run.status}: ${run.stderr}`);
        const draw = compareDraw(game, fs.readFileSync(path.join(dir, 'a.wav')));
        off.push(...draw.off);
        ratios.push(draw.ratio);
      }
    } finally {
      for (const h of hogs) h.kill();
    }
    console.log(`page tone length against native, ${busy} busy processes beside: median ` +
                `${median(off).toFixed(2)} ms, max ${Math.max(...off).toFixed(2)} ms over ${off.length} tones ` +
                `(${games} games)`);
    console.log(`the draw (its first sound to its last) on the page against native: median ` +
                `${(100 * (median(ratios) - 1)).toFixed(2)}%, worst ` +
                `${(100 * (Math.max(...ratios.map((r) => Math.abs(r - 1))))).toFixed(2)}%`);
  } finally {
    await server.close();
    await speakerServer.close();
    fs.rmSync(tmp, {recursive: true, force: true});
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
