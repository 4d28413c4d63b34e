// SPDX-License-Identifier: MIT
// The page's audio output, on the browser's audio thread: it plays the frames of the machine's
// stream that the program's thread rendered and sent (lumora.pre.js), in order, as they are.
// The program renders in step with its own clock, the audio thread plays on the sound card's, so
// the two drift apart a little: what is queued is kept near its mark by dropping silence when it
// grows, and after running dry the output waits until a mark's worth is queued again. Sound is
// never dropped or stretched, so a tone keeps its length to the frame.
'use strict';

// Frames queued before playing starts (again): covers the program's thread being away.
const START = 1536;
// Silence beyond this many queued frames is dropped.
const MOST = 4096;

class LumoraOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];  // {samples: Float32Array or null for silence, frames, at}
    this.queued = 0;
    this.playing = false;
    this.capture = null;  // the frames played, while a test records them
    this.port.onmessage = (e) => this.message(e.data);
  }

  message(m) {
    if (typeof m === 'number') {
      this.push(null, m);
    } else if (m instanceof Float32Array) {
      this.push(m, m.length);
    } else if (m === 'capture') {
      this.capture = [];
    } else if (m === 'take') {
      const chunks = this.capture || [];
      let n = 0;
      for (const c of chunks) n += c.length;
      const all = new Int16Array(n);
      let at = 0;
      for (const c of chunks) {
        for (let i = 0; i < c.length; ++i) all[at++] = Math.round(c[i] * 32768);
      }
      this.capture = [];
      this.port.postMessage(all, [all.buffer]);
    }
  }

  push(samples, frames) {
    if (!(frames > 0)) return;
    const last = this.chunks[this.chunks.length - 1];
    if (!samples && last && !last.samples) {
      last.frames += frames;
    } else {
      this.chunks.push({samples, frames, at: 0});
    }
    this.queued += frames;
  }

  // Silence at the front of the queue, as far as the queue is over its most.
  dropSilence(need) {
    while (this.queued - need > MOST && this.chunks.length && !this.chunks[0].samples) {
      const c = this.chunks[0];
      const n = Math.min(c.frames - c.at, this.queued - need - MOST);
      c.at += n;
      this.queued -= n;
      if (c.at === c.frames) this.chunks.shift();
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    if (!this.playing && this.queued >= START) this.playing = true;
    if (this.playing) {
      this.dropSilence(out.length);
      while (i < out.length && this.chunks.length) {
        const c = this.chunks[0];
        const n = Math.min(c.frames - c.at, out.length - i);
        if (c.samples) out.set(c.samples.subarray(c.at, c.at + n), i);
        else out.fill(0, i, i + n);
        i += n;
        c.at += n;
        this.queued -= n;
        if (c.at === c.frames) this.chunks.shift();
      }
      if (i < out.length) this.playing = false;
    }
    out.fill(0, i);
    if (this.capture) this.capture.push(out.slice());
    return true;
  }
}

registerProcessor('lumora-output', LumoraOutput);
