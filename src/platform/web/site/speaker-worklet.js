// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker: a square wave at the frequencies the game's player reported,
// each for exactly its number of samples. The game sends segments
// [frequency, first unit, units, first sample, samples]; segments of one
// stretch of play join without a gap and are played back to back, a little
// behind the moment they arrive so that the next one is always there.
'use strict';

class KavrekSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = (options && options.processorOptions) || {};
    this.margin = o.margin !== undefined ? o.margin : Math.round(0.02 * sampleRate);
    this.level = o.level !== undefined ? o.level : 0.25;
    this.queue = [];     // [frequency, first sample, samples]
    this.offset = null;  // output frame minus game sample
    this.stretchStart = null;
    this.lastEnd = null;
    this.phase = 0;
    this.sounding = false;
    this.add(o.segments || []);
    this.port.onmessage = (e) => this.add(e.data);
  }

  add(data) {
    for (let i = 0; i + 4 < data.length; i += 5) {
      const first = data[i + 3];
      const samples = data[i + 4];
      // A segment that would start in the past (a new stretch of play, or
      // the game came late) moves the whole schedule to just ahead of now.
      if (this.offset === null || first + this.offset < currentFrame + 128) {
        if (this.queue.length === 0) {
          // A segment that joins the one before but came too late leaves a
          // gap: the page counts them (for the benchmark).
          if (first === this.lastEnd) this.port.postMessage(['gap', first, currentFrame - (first + this.offset)]);
          this.offset = currentFrame + this.margin - first;
          this.stretchStart = first;
        }
      }
      this.queue.push([data[i], first, samples]);
      this.lastEnd = first + samples;
    }
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    for (let i = 0; i < out.length; i++) {
      let value = 0;
      if (this.offset !== null) {
        const s = currentFrame + i - this.offset;
        while (this.queue.length && s >= this.queue[0][1] + this.queue[0][2]) {
          this.queue.shift();
          if (!this.queue.length) this.port.postMessage('idle');
        }
        const seg = this.queue[0];
        if (s === this.stretchStart) {
          // The first sample of a stretch of play goes out now: the page
          // learns how long a tone takes from the game's call to the ear.
          this.port.postMessage(['heard', s, currentFrame + i]);
          this.stretchStart = null;
        }
        if (seg && s >= seg[1]) {
          const f = seg[0];
          if (f > 0 && f < sampleRate / 2) {
            if (!this.sounding) this.phase = 0;
            this.sounding = true;
            value = this.phase < 0.5 ? this.level : -this.level;
            this.phase += f / sampleRate;
            this.phase -= Math.floor(this.phase);
          } else {
            this.sounding = false;
          }
        } else {
          this.sounding = false;
        }
      }
      out[i] = value;
    }
    for (let c = 1; c < outputs[0].length; c++) outputs[0][c].set(out);
    return true;
  }
}

registerProcessor('kavrek-speaker', KavrekSpeaker);
