// SPDX-License-Identifier: MIT
// The page's audio output, on the browser's audio thread: it plays the frames of the machine's
// stream that the program's thread rendered and sent (lumora.pre.js), in order, as they are.
// Playing starts once LEAD frames are queued, which covers the program's thread being away. The
// program renders in step with its clock and sends silence in batches (it sleeps while nothing
// sounds), the audio thread plays on the sound card's clock: when the queue runs dry the frames
// missed are owed, and the silence that comes late pays for them, so that the queue's lead stays;
// silence beyond MOST queued frames is dropped. Sound is never dropped or stretched, so a tone
// keeps its length to the frame; sound that comes late (the program's thread was away longer
// than the lead) plays late, with a gap before it.
'use strict';

const LEAD = 2400;
const MOST = LEAD + 1200;

class LumoraOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];  // {samples: Float32Array or null for silence, frames, at}
    this.queued = 0;
    this.owed = 0;  // frames played as silence for want of any
    this.playing = false;
    this.capture = null;  // the frames played, while a test records them
    this.port.onmessage = (e) => this.message(e.data);
  }

  message(m) {
    if (typeof m === 'number') {
      this.push(null, m);
    } else if (m instanceof Float32Array) {
      this.push(m, m.length);
    } else if (m === 'rest') {
      // The output is about to be suspended: what comes after plays once the lead is there.
      this.chunks = [];
      this.queued = this.owed = 0;
      this.playing = false;
      this.answer();
    } else if (m === 'capture') {
      this.capture = [];
    } else if (m === 'take') {
      this.answer();
      this.capture = null;
    }
  }

  // The page's 'rest' and 'take' are answered with the frames captured since the last answer
  // (none when not capturing), so that the page holds them before the output is suspended.
  answer() {
    const chunks = this.capture || [];
    let n = 0;
    for (const c of chunks) n += c.length;
    const all = new Int16Array(n);
    let at = 0;
    for (const c of chunks) {
      for (let i = 0; i < c.length; ++i) all[at++] = Math.round(c[i] * 32768);
    }
    if (this.capture) this.capture = [];
    this.port.postMessage(all, [all.buffer]);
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

  // Silence at the front of the queue: what is owed, and what the queue holds over its most.
  dropSilence(need) {
    while (this.chunks.length && !this.chunks[0].samples) {
      const over = Math.max(this.owed, this.queued - need - MOST);
      if (over <= 0) break;
      const c = this.chunks[0];
      const n = Math.min(c.frames - c.at, over);
      c.at += n;
      this.queued -= n;
      this.owed = Math.max(0, this.owed - n);
      if (c.at === c.frames) this.chunks.shift();
    }
    // Sound owes nothing: it plays now.
    if (this.chunks.length) this.owed = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    if (!this.playing && this.queued >= LEAD) this.playing = true;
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
      this.owed += out.length - i;
    }
    out.fill(0, i);
    if (this.capture) this.capture.push(out.slice());
    return true;
  }
}

registerProcessor('lumora-output', LumoraOutput);
