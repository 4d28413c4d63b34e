// SPDX-License-Identifier: MIT
// The page's side of the web back end, in the program's own scope: the data files, the yields,
// the canvas, the audio output. The page (index.html) hands in its elements through Module.page.
var Lumora = (function () {
  'use strict';
  var W = 640, H = 480;
  var page = Module['page'] || {};

  // ---- Data files: the same ones the native build makes, fetched while the program compiles
  // and put in its file system before it starts. One that the server does not have is left
  // out; the program then says what it misses, in the same words as natively.
  var DATA_FILES = ['KENO.DAT', 'KNODATA1.DAT', 'KNODATA2.DAT', 'KNODATA3.DAT', 'KNODATA4.DAT',
                    'CT-VOICE.DRV'];
  var dataFetched = DATA_FILES.map(function (name) {
    return fetch(name, {cache: 'no-cache'}).then(function (response) {
      if (!response.ok) return null;
      return response.arrayBuffer();
    }).catch(function () { return null; });
  });
  function loadDataFiles() {
    addRunDependency('lumora-data');
    Promise.all(dataFetched).then(function (files) {
      files.forEach(function (data, i) {
        if (data) FS.writeFile('/' + DATA_FILES[i], new Uint8Array(data));
      });
      removeRunDependency('lumora-data');
    });
  }
  Module['preRun'] = [loadDataFiles];

  // ---- Yields. A sleep always starts from a message-channel task, so that the browser's
  // clamping of timers set from timers (to 4 ms after a few in a row) never lengthens a pause;
  // a sleep of 0 is that task alone.
  var channel = new MessageChannel();
  var hops = [];
  channel.port1.onmessage = function () { var f = hops.shift(); if (f) f(); };
  function hop(f) { hops.push(f); channel.port2.postMessage(0); }
  var wakeUp = null, wakeOnAudio = false;

  // Input ends any sleep; the audio callback ends only one that waits on what audio changes (a
  // voice's status), so that a game waiting for input is not run at every callback.
  function sleep(ms, onAudio) {
    return new Promise(function (resolve) {
      hop(function () {
        if (!(ms > 0)) { resolve(); return; }
        var timer = 0;
        wakeOnAudio = !!onAudio;
        wakeUp = function () { clearTimeout(timer); wakeUp = null; resolve(); };
        timer = setTimeout(wakeUp, ms);
      });
    });
  }
  function wake() { if (wakeUp) wakeUp(); }
  function audioPlayed() { if (wakeOnAudio) wake(); }

  // The program's end unwinds its stack with an exception (ExitStatus) that reaches the top of
  // whichever yield it ended in; it is no error.
  window.addEventListener('unhandledrejection', function (e) {
    if (e.reason instanceof ExitStatus) e.preventDefault();
  });
  window.addEventListener('error', function (e) {
    if (e.error instanceof ExitStatus) e.preventDefault();
  });

  // ---- The screen.
  var canvas = page.canvas || null;
  var context = canvas ? canvas.getContext('2d', {alpha: false}) : null;
  var image = context ? context.createImageData(W, H) : null;
  function present(ptr) {
    if (!image) return;
    image.data.set(HEAPU8.subarray(ptr, ptr + W * H * 4));
    context.putImageData(image, 0, 0);
    if (page.onFrame) page.onFrame();
  }
  function screenRect() {
    if (!canvas) return {left: 0, top: 0, width: 0, height: 0};
    return canvas.getBoundingClientRect();
  }

  // Lock keys' states, as the last key event told them.
  var lastKeyEvent = null;
  document.addEventListener('keydown', function (e) { lastKeyEvent = e; }, true);
  document.addEventListener('keyup', function (e) { lastKeyEvent = e; }, true);
  function lastKeyState(name) {
    return lastKeyEvent && lastKeyEvent.getModifierState && lastKeyEvent.getModifierState(name) ? 1 : 0;
  }

  // What the program wrote on its standard output and has not ended with a newline, as a line
  // for the page (Module.print).
  function flushOutput() {
    var stream = FS.getStream(1);
    if (stream && stream.tty && stream.tty.ops.flush) stream.tty.ops.flush(stream.tty);
  }

  // Whether keys go to the game: not while one of the page's own controls has the focus.
  function gameHasKeys() {
    var a = document.activeElement;
    return !a || a === document.body || a === canvas ||
           !(a.matches && a.matches('button, input, select, textarea, a[href], [contenteditable]'));
  }

  // ---- Audio: the machine's one stream, 48000 Hz mono, pulled by the audio callback. Browsers
  // let a page sound only after a key or a click; until then the back end renders silently.
  var RATE = 48000, BUFFER = 512;
  var audio = null, lastCallback = -1e9;
  var capture = null;  // an array of Int16Array chunks while a test records what was played
  function startAudio() {
    if (!audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        audio = new Context({sampleRate: RATE, latencyHint: 'interactive'});
      } catch (e) {
        return;
      }
      var node = audio.createScriptProcessor(BUFFER, 0, 1);
      node.onaudioprocess = function (event) {
        var out = event.outputBuffer.getChannelData(0);
        if (ABORT || runtimeExited) { out.fill(0); return; }
        lastCallback = performance.now();
        var ptr = Module['_lumora_render_audio'](out.length);
        if (!ptr) { out.fill(0); return; }
        var samples = HEAP16.subarray(ptr >> 1, (ptr >> 1) + out.length);
        for (var i = 0; i < out.length; ++i) out[i] = samples[i] / 32768;
        if (capture) capture.push(new Int16Array(samples));
        audioPlayed();
      };
      node.connect(audio.destination);
    }
    if (audio.state !== 'running') audio.resume();
  }
  // (A touch lets the page sound only once it ends.)
  ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend', 'pointerup'].forEach(function (t) {
    document.addEventListener(t, startAudio, true);
  });
  function audioRunning() {
    return audio !== null && audio.state === 'running' && performance.now() - lastCallback < 250;
  }
  function audioLatencyFrames() {
    // One buffer ahead of the callback that renders it, one more for its jitter, the lag the
    // program's clock may have behind the page's (20 ms), and the context's own way out.
    var extra = audio ? (audio.baseLatency || 0) + (audio.outputLatency || 0) : 0;
    return 2 * BUFFER + Math.round((0.02 + extra) * RATE);
  }

  // ?clock=SECONDS: where the system clock starts (whole seconds, digits only).
  function pageClock() {
    var text = new URLSearchParams(location.search).get('clock');
    return text !== null && /^[0-9]{1,15}$/.test(text) ? Number(text) : -1;
  }

  // What tests and benchmarks read: the program's clock in ms (the page's, less the lag the back
  // end keeps after a late pause), and whether it waits for input with everything it drew on the
  // screen (since when, on the page's clock).
  var epoch = 0, lag = 0, waitingSince = -1, firstWait = -1;
  function setEpoch(ms) { epoch = ms; }
  function setWaiting(waiting) {
    if (!waiting) { waitingSince = -1; return; }
    if (waitingSince < 0) waitingSince = performance.now();
    if (firstWait < 0) firstWait = waitingSince;
  }

  return {
    pageClock: pageClock,
    setEpoch: setEpoch,
    setLag: function (ms) { lag = ms; },
    setWaiting: setWaiting,
    now: function () { return performance.now() - epoch - lag; },
    waitingSince: function () { return waitingSince; },
    firstWait: function () { return firstWait; },
    sleep: sleep,
    wake: wake,
    present: present,
    screenRect: screenRect,
    showScreen: function (shown) { if (page.onScreen) page.onScreen(shown); },
    lastKeyState: lastKeyState,
    gameHasKeys: gameHasKeys,
    flushOutput: flushOutput,
    audioRunning: audioRunning,
    audioLatencyFrames: audioLatencyFrames,
    // For tests: records every frame the audio callback plays from now on.
    startCapture: function () { capture = []; },
    takeCapture: function () {
      var chunks = capture || [], n = 0;
      chunks.forEach(function (c) { n += c.length; });
      var all = new Int16Array(n), at = 0;
      chunks.forEach(function (c) { all.set(c, at); at += c.length; });
      capture = [];
      return all;
    },
  };
})();
Module['lumora'] = Lumora;
