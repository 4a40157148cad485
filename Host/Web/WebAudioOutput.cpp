/*
 * Keeps the page's audio queue about a tenth of a second ahead of what is heard. The script
 * installed by the constructor creates the context at a user gesture, counts the frames sent and
 * compares them with the context's clock; Pump() asks it how many frames are missing, mixes that
 * many into block_ and pushes them. Worklet and script processor play the same interleaved stereo
 * blocks, one from its own queue, the other from audio.queue. The constructor has to run before
 * the other calls, since they go through window.buskerAudio.
 */
#include "Host/Web/WebAudioOutput.h"

#include <emscripten.h>

#include <algorithm>

#include "Engine/Audio/Mixer.h"

namespace {
constexpr int kMostFrames = 9600;  // 200 ms: after a stall the page catches up, no further

// The page's side. `window.buskerAudio` is also what the browser tests read.
// clang-format off
EM_JS(void, busker_audio_install, (int sampleRate), {
    var audio = { ctx: null, node: null, sent: 0, origin: 0, ready: false, hidden: document.hidden, queue: [], queued: 0 };
    var lead = 0.1;  // seconds mixed ahead of the playing position
    window.buskerAudio = audio;
    audio.state = function () { return audio.ctx ? audio.ctx.state : "none"; };

    // The worklet: plays the blocks it is sent, silence when they run out.
    var worklet = "class BuskerFeed extends AudioWorkletProcessor {" +
        "constructor() { super(); this.q = []; this.at = 0;" +
        "  this.port.onmessage = (e) => { this.q.push(e.data); while (this.q.length > 40) this.q.shift(); }; }" +
        "process(inputs, outputs) { var l = outputs[0][0], r = outputs[0][1], i = 0;" +
        "  while (i < l.length && this.q.length) { var b = this.q[0];" +
        "    while (i < l.length && this.at < b.length) { l[i] = b[this.at]; r[i] = b[this.at + 1]; this.at += 2; i++; }" +
        "    if (this.at >= b.length) { this.q.shift(); this.at = 0; } }" +
        "  for (; i < l.length; i++) { l[i] = 0; r[i] = 0; } return true; } }" +
        "registerProcessor('busker-feed', BuskerFeed);";

    function connected() {
        // Frames are counted from this moment, so the time the context ran while the worklet
        // module was loading does not count as played.
        audio.ready = true;
        audio.origin = Math.round(audio.ctx.currentTime * sampleRate);
        audio.sent = 0;
    }
    function scriptProcessor() {
        var node = audio.ctx.createScriptProcessor(1024, 0, 2);
        node.onaudioprocess = function (e) {
            var l = e.outputBuffer.getChannelData(0), r = e.outputBuffer.getChannelData(1), i = 0;
            while (i < l.length && audio.queue.length) {
                var b = audio.queue[0];
                // audio.at counts samples, not frames, and survives between callbacks, so a block
                // longer than the output buffer is continued by the next one.
                while (i < l.length && audio.at < b.length) { l[i] = b[audio.at]; r[i] = b[audio.at + 1]; audio.at += 2; i++; }
                if (audio.at >= b.length) { audio.queue.shift(); audio.at = 0; }
            }
            for (; i < l.length; i++) { l[i] = 0; r[i] = 0; }
        };
        audio.at = 0;
        node.connect(audio.ctx.destination);
        audio.node = node;
        connected();
    }
    function start() {
        if (audio.ctx) {
            // The listeners stay registered, so a later gesture wakes a context that is still
            // suspended, though not while the page is hidden.
            if (!audio.hidden && audio.ctx.state === "suspended") audio.ctx.resume();
            return;
        }
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        try {
            audio.ctx = new Context({ sampleRate: sampleRate, latencyHint: "interactive" });
        } catch (e) {
            return;  // no sound on this browser; the game plays on
        }
        if (audio.ctx.audioWorklet && window.AudioWorkletNode) {
            var url = URL.createObjectURL(new Blob([worklet], { type: "application/javascript" }));
            audio.ctx.audioWorklet.addModule(url).then(function () {
                audio.node = new AudioWorkletNode(audio.ctx, "busker-feed", { numberOfInputs: 0, outputChannelCount: [2] });
                audio.node.connect(audio.ctx.destination);
                connected();
            }, scriptProcessor);
        } else {
            scriptProcessor();
        }
        if (audio.hidden) audio.ctx.suspend();
    }
    ["pointerdown", "touchend", "mousedown", "keydown"].forEach(function (type) {
        document.addEventListener(type, start, { capture: true, passive: true });
    });

    // Frames the game should mix now to keep `lead` seconds ahead of what the page plays.
    audio.wanted = function () {
        // Negative means there is no context yet, and Pump() then mixes unheard; zero means
        // nothing is needed now, and the mixer stands still.
        if (!audio.ctx) return -1;
        if (!audio.ready || audio.ctx.state !== "running") return 0;
        var played = Math.round(audio.ctx.currentTime * sampleRate) - audio.origin;
        // Ran dry (a long frame): start again from here rather than stay behind for ever.
        if (audio.sent < played) audio.origin += played - audio.sent, played = audio.sent;
        // At 48000 frames a second the lead is 4800: with 10000 sent and 7000 played, 3000 wait
        // and 1800 are wanted. With 12000 played, origin moves on by 2000, played becomes 10000
        // and the full 4800 are wanted.
        return Math.max(0, Math.round(lead * sampleRate) - (audio.sent - played));
    };
    audio.push = function (pointer, frames) {
        // slice() copies the samples out of the wasm heap: block_ is overwritten by the next mix,
        // and the copy's buffer is given away in the transfer below, which the heap's own could
        // not be.
        var block = HEAPF32.slice(pointer >> 2, (pointer >> 2) + 2 * frames);
        audio.sent += frames;
        if (audio.node && audio.node.port) audio.node.port.postMessage(block, [block.buffer]);
        else audio.queue.push(block);
    };
    audio.setVisible = function (visible) {
        audio.hidden = !visible;
        if (!audio.ctx) return;
        if (visible) audio.ctx.resume();
        else audio.ctx.suspend();
    };
});
// clang-format on
// clang-format off
EM_JS(int, busker_audio_wanted, (), { return window.buskerAudio.wanted(); });
// clang-format on
// clang-format off
EM_JS(void, busker_audio_push, (const float* samples, int frames), { window.buskerAudio.push(samples, frames); });
// clang-format on
// clang-format off
EM_JS(void, busker_audio_visible, (int visible), { window.buskerAudio.setVisible(!!visible); });
// clang-format on
}  // namespace

WebAudioOutput::WebAudioOutput(Mixer& mixer) : mixer_(mixer), block_(2 * kMostFrames) {
    busker_audio_install(kSampleRate);
}

void WebAudioOutput::Pump(float seconds) {
    const int wanted = busker_audio_wanted();
    if (wanted < 0) {
        const int frames = std::min(static_cast<int>(seconds * kSampleRate), kMostFrames);
        if (frames > 0) mixer_.Render(block_.data(), frames);
        return;
    }
    // block_ has room for kMostFrames stereo frames, so the cap also keeps Render() inside the
    // buffer.
    const int frames = std::min(wanted, kMostFrames);
    if (frames <= 0) return;
    mixer_.Render(block_.data(), frames);
    busker_audio_push(block_.data(), frames);
}

void WebAudioOutput::SetPageVisible(bool visible) { busker_audio_visible(visible ? 1 : 0); }
