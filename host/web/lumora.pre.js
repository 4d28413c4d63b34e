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

  // ---- Recordings. Every game is recorded to RECORD (page_boot.cpp); once it has ended the page
  // may save that file. A recording the player opens is kept in the tab's session storage over a
  // reload, and the program then replays it, as lumora --replay does, or says in its own words
  // why it is none and plays a game of its own.
  var RECORD = '/lumora.rec', REPLAYS = '/recordings', KEPT = 'lumora-replay';
  var MOST_BYTES = 4 << 20;  // the most a tab's session storage surely holds of one
  var replayPath = '', replayName = '';
  function takeReplay() {
    var kept = null;
    try {
      kept = sessionStorage.getItem(KEPT);
      sessionStorage.removeItem(KEPT);
    } catch (e) {}
    try {
      kept = JSON.parse(kept);
    } catch (e) {
      kept = null;
    }
    if (!kept || typeof kept.bytes !== 'string') return;
    kept.name = fileName(kept.name);
    var bytes = new Uint8Array(kept.bytes.length);
    for (var i = 0; i < bytes.length; ++i) bytes[i] = kept.bytes.charCodeAt(i);
    FS.mkdirTree(REPLAYS);
    replayName = kept.name;
    replayPath = REPLAYS.slice(1) + '/' + kept.name;
    FS.writeFile('/' + replayPath, bytes);
  }
  // (After the page's own: it starts listening to the program's words there.)
  Module['preRun'] = [].concat(Module['preRun'] || [], [loadDataFiles, takeReplay]);

  // A file name as the page may use it in its file system and show it: no folders, nothing
  // unprintable, not too long.
  function fileName(name) {
    name = String(name || '').replace(/[\u0000-\u001f\u007f\/\\]/g, '_').slice(0, 100);
    return name === '' || name === '.' || name === '..' ? 'recording' : name;
  }

  // The line that the native program gives a file for not being a recording, from the first
  // bytes `head` of it alone (lumora_head_refusal, page_boot.cpp); "" when it may be one.
  var HEAD_BYTES = 4096;
  function headRefusal(head, name) {
    var at = _malloc(head.length + 1), named = allocateUTF8(name);
    try {
      HEAPU8.set(head, at);
      return UTF8ToString(_lumora_head_refusal(at, head.length, named));
    } catch (e) {
      return '';  // a program that was stopped: the page's own line then
    } finally {
      _free(at);
      _free(named);
    }
  }

  // Resolves to "" once the recording `file` (a File) is on its way to the program, else to the
  // one line that says why it cannot go: for a file the page cannot take whole, the native
  // program's when the file's head shows that it is no recording, else the page's.
  function openRecording(file) {
    var name = fileName(file.name);
    if (file.size > MOST_BYTES) {
      return file.slice(0, HEAD_BYTES).arrayBuffer().then(function (head) {
        return headRefusal(new Uint8Array(head), name) ||
               "The recording '" + name + "' is larger than the page can open (4 MiB); replay " +
               'it with lumora --replay ' + name + '.';
      });
    }
    return file.arrayBuffer().then(function (data) {
      var bytes = new Uint8Array(data);
      var text = '';
      for (var i = 0; i < bytes.length; i += 8192) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      try {
        sessionStorage.setItem(KEPT, JSON.stringify({name: name, bytes: text}));
      } catch (e) {
        return headRefusal(bytes.subarray(0, HEAD_BYTES), name) ||
               "The recording '" + name + "' does not fit in this tab's storage; replay it " +
               'with lumora --replay ' + name + '.';
      }
      location.reload();
      return '';
    });
  }

  // The recording of the game just played, as {blob}, or {said} with the line that says
  // why there is none.
  function savedRecording() {
    if (!runtimeExited) {
      return {said: 'End the game first (its quit button): a recording is whole once the game has ended.'};
    }
    var bytes;
    try {
      bytes = FS.readFile(RECORD);
    } catch (e) {
      return {said: replayPath ? 'This game was the replay of a recording; it made none of its own.'
                               : 'This game left no recording.'};
    }
    return {blob: new Blob([bytes], {type: 'text/plain'})};
  }

  // ---- Yields. A sleep always starts from a message-channel task, so that the browser's
  // clamping of timers set from timers (to 4 ms after a few in a row) never lengthens a pause;
  // a sleep of 0 is that task alone.
  var channel = new MessageChannel();
  var hops = [];
  channel.port1.onmessage = function () { var f = hops.shift(); if (f) f(); };
  function hop(f) { hops.push(f); channel.port2.postMessage(0); }
  var wakeUp = null, woken = false;

  // Input ends any sleep, also input that comes before the sleep's task has begun it. `resume`
  // rewinds the program's stack (Asyncify's wake-up), always from a promise job of its own, never
  // from inside the program's call that woke it. The program's end unwinds that stack with an
  // exception (ExitStatus) from inside `resume`: the end of the run, no error, so it goes no
  // further, for a browser may report a promise it rejects as the page's error whatever the page
  // does with it.
  function sleep(ms, resume) {
    woken = false;
    new Promise(function (resolve) {
      hop(function () {
        if (woken || !(ms > 0)) { resolve(); return; }
        var timer = 0;
        wakeUp = function () { clearTimeout(timer); wakeUp = null; resolve(); };
        timer = setTimeout(wakeUp, ms);
      });
    }).then(function () {
      try {
        resume();
      } catch (e) {
        if (!(e instanceof ExitStatus)) throw e;
      }
    });
  }
  function wake() {
    woken = true;
    if (wakeUp) wakeUp();
  }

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

  // ---- Audio: the machine's one stream, 48000 Hz mono, which the back end renders on the
  // program's clock and hands over a stretch at a time; the audio thread plays it
  // (lumora.worklet.js). Browsers let a page sound only after a key or a click; until then, and
  // where the page may not run an AudioWorklet (a page served over plain http from elsewhere
  // than this machine), the frames are dropped.
  var RATE = 48000;
  // After this long with nothing to play the output rests (the context is suspended), which
  // costs the browser next to nothing; the next sound wakes it, and plays whole once the audio
  // thread has its lead again (lumora.worklet.js).
  var restAfterMs = 2000;
  var audio = null, output = null, resting = false, resuming = false, lastSound = -1e9;
  // A test records what the audio thread played (`captured`, the chunks it sent back), or what the
  // program rendered (`rendered`, an array of chunks then).
  var capturing = false, captured = [], rendered = null;
  // The audio thread answers 'rest' and 'take' in order, each with what it captured since its
  // last answer; `answers` holds what waits for each, `answered` resolves with the last one. A
  // thread whose context does not run may answer nothing (as browsers may have it), so the page
  // asks it only while the context runs, and suspends the context for a rest only once the thread
  // has answered: what it captured until then is the page's.
  var answers = [], answered = Promise.resolve();
  function ask(what) {
    answered = new Promise(function (resolve) { answers.push(resolve); });
    output.port.postMessage(what);
    return answered;
  }
  function joined(chunks) {
    var n = 0, at = 0;
    chunks.forEach(function (c) { n += c.length; });
    var all = new Int16Array(n);
    chunks.forEach(function (c) { all.set(c, at); at += c.length; });
    return all;
  }
  function startAudio() {
    if (!audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try {
        audio = new Context({sampleRate: RATE, latencyHint: 'interactive'});
      } catch (e) {
        return;
      }
      if (!audio.audioWorklet) return;
      audio.audioWorklet.addModule('lumora.worklet.js').then(function () {
        output = new AudioWorkletNode(audio, 'lumora-output',
                                      {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
        output.port.onmessage = function (e) {
          if (capturing) captured.push(e.data);
          var f = answers.shift();
          if (f) f();
        };
        output.connect(audio.destination);
        if (capturing) output.port.postMessage('capture');
      }).catch(function (e) { console.warn('Lumora plays no sound: ' + e); });
    }
    if (audio.state !== 'running' && !resting) audio.resume();
  }
  // (A touch lets the page sound only once it ends.)
  ['keydown', 'mousedown', 'pointerdown', 'touchstart', 'touchend', 'pointerup'].forEach(function (t) {
    document.addEventListener(t, startAudio, true);
  });
  function play(ptr, frames, silent) {
    if (rendered) {
      rendered.push(silent ? new Int16Array(frames) : HEAP16.slice(ptr >> 1, (ptr >> 1) + frames));
    }
    if (!output) return;
    // What comes while the output resumes from a rest goes out too.
    var open = audio.state === 'running' || resuming;
    if (silent) {
      if (resting || !open) return;
      if (performance.now() - lastSound < restAfterMs) {
        output.port.postMessage(frames);
        return;
      }
      resting = true;
      ask('rest').then(function () { if (resting) audio.suspend(); });
      return;
    }
    lastSound = performance.now();
    if (resting) {
      resting = false;
      resuming = true;
      audio.resume().then(function () { resuming = false; }, function () { resuming = false; });
    } else if (!open) {
      return;  // no sound allowed yet
    }
    var samples = HEAP16.subarray(ptr >> 1, (ptr >> 1) + frames);
    var out = new Float32Array(frames);
    for (var i = 0; i < frames; ++i) out[i] = samples[i] / 32768;
    output.port.postMessage(out, [out.buffer]);
  }

  // ---- Speech: the program's phrases, with their kinds (host.h's SayKind, a number), go to the
  // page (page.onSay), which puts them in its live regions and may speak them.
  function say(kind, text) {
    if (page.onSay) page.onSay(kind, text);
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
    replayPath: function () { return replayPath; },
    replayName: function () { return replayName; },
    openRecording: openRecording,
    savedRecording: savedRecording,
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
    play: play,
    say: say,
    // For benchmarks: the audio output's state: "running", "resting" in silence, or "none" yet;
    // and how long it goes on in silence before it rests (ms, Infinity for never).
    audioState: function () { return !output ? 'none' : resting ? 'resting' : audio.state; },
    setRestAfter: function (ms) { restAfterMs = ms; },
    // For tests: records every frame the audio thread plays from now on, or with `what`
    // "rendered" every frame the program rendered (which a busy page's audio thread, running dry,
    // may have played with gaps); takeCapture resolves to them (an Int16Array) and stops, also
    // when the output rests or has never been let run (it played nothing meanwhile).
    startCapture: function (what) {
      if (what === 'rendered') {
        rendered = [];
        return;
      }
      capturing = true;
      captured = [];
      if (output) output.port.postMessage('capture');
    },
    takeCapture: function () {
      if (rendered) {
        var all = joined(rendered);
        rendered = null;
        return Promise.resolve(all);
      }
      if (!output) return Promise.resolve(new Int16Array(0));
      var last = audio.state === 'running' && !resting ? ask('take') : answered;
      return last.then(function () {
        capturing = false;
        var all = joined(captured);
        captured = [];
        return all;
      });
    },
  };
})();
Module['lumora'] = Lumora;
