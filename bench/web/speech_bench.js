// SPDX-License-Identifier: MIT
// The page's speech in headless Chromium: the time from a cursor key (the keydown event's own
// stamp, when the browser took the key) to its phrase in the live region (a mutation observer's
// callback), over KEYS keys, with the Speech button off and on (the browser's speech stood in for
// by one that takes each utterance and says it at once: headless Chromium has no voice); and the
// tab's CPU while the board waits, speech off and on (the renderer's main thread, from the
// DevTools protocol's task durations).
//   node bench/web/speech_bench.js WEB_BUILD [KEYS] [IDLE_SECONDS]
'use strict';
const path = require('path');
const {launch, serveDir, tabCpu} = require('../../tests/web/browser');
const {settled} = require('../../tests/web/page');

const web = path.resolve(process.argv[2] || 'build-web');
const keys = Number(process.argv[3] || 40);
const idleSeconds = Number(process.argv[4] || 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function open(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    window.__keys = [];
    window.__phrases = [];
    window.__utterances = 0;
    document.addEventListener('keydown', (e) => window.__keys.push(e.timeStamp), true);
    new MutationObserver((records) => {
      const at = performance.now();
      for (const r of records) {
        if (r.target.dataset && r.target.dataset.kind && r.addedNodes.length) window.__phrases.push(at);
      }
    }).observe(document, {childList: true, subtree: true});
    const synthesis = {
      speak(u) { ++window.__utterances; setTimeout(() => u.onend && u.onend({}), 0); },
      cancel() {},
    };
    Object.defineProperty(window, 'speechSynthesis', {value: synthesis, configurable: true});
  });
  await page.goto(url);
  await settled(page);
  await page.keyboard.press('Enter');  // the board, waiting for picks
  await settled(page);
  return {context, page};
}

async function latencies(page) {
  const got = [];
  for (let i = 0; i < keys; ++i) {
    const n = await page.evaluate(() => window.__phrases.length);
    await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
    await page.waitForFunction((m) => window.__phrases.length > m, {timeout: 10000, polling: 5}, n);
    got.push(await page.evaluate((m) => window.__phrases[m] - window.__keys[window.__keys.length - 1], n));
    await sleep(100);
  }
  return got;
}

(async () => {
  const site = await serveDir(path.join(web, 'site'));
  const browser = await launch();
  try {
    for (const speech of [false, true]) {
      const {context, page} = await open(browser, site.url);
      if (speech) await page.keyboard.press('F2');
      const ms = await latencies(page);
      const spoken = await page.evaluate(() => window.__utterances);
      console.log(`key to its phrase in the live region, Speech ${speech ? 'on' : 'off'}: median ` +
                  `${median(ms).toFixed(2)} ms, max ${Math.max(...ms).toFixed(2)} ms over ${keys} keys` +
                  (speech ? `; ${spoken} utterances spoken` : ''));
      await sleep(1000);
      const {percent} = await tabCpu(page, idleSeconds);
      console.log(`tab CPU while the board waits, Speech ${speech ? 'on' : 'off'}: ` +
                  `${percent.toFixed(2)}% of a core`);
      await context.close();
    }
  } finally {
    await browser.close();
    await site.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
