/*
 * Mixes music and effects into interleaved stereo. The main thread only pushes commands into the
 * queue; Render pops and applies them at the start of a block, so players and voices are changed
 * on the rendering side alone. Each chunk then gathers music, normal effects and effects allowed
 * over a pause in separate buffers, because the buses and the pause fade scale them differently,
 * and a limiter shapes their sum. Two music players take turns so that one track can fade out
 * while the next fades in.
 */
#include "Engine/Audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kReleasePerFrame = 1.f / (0.15f * kSampleRate);  // the limiter lets go over ~150 ms
constexpr float kVoiceFadeFrames = 0.005f * kSampleRate;
constexpr float kGate = 0.92f;  // a note sounds for this share of its steps, so repeats stay apart

// Equal-power panning: the squares of the two gains add up to 2 at any position. The centre gives
// an angle of a quarter pi and a gain of 1 on both sides; full left gives about 1.41 and 0.
void PanGains(float pan, float& left, float& right) {
    float angle = (std::clamp(pan, -1.f, 1.f) + 1.f) * 0.25f * 3.14159265f;
    left = std::cos(angle) * 1.41421356f;
    right = std::sin(angle) * 1.41421356f;
}
}  // namespace

// Starts from the current value, so a fade that interrupts another goes on without a jump: from
// 0.5 to 0 over 100 frames the step is -0.005. A fade shorter than one frame takes effect at once,
// which also avoids dividing by zero.
void Mixer::Ramp::Set(float to, float seconds) {
    target = to;
    const float frames = seconds * kSampleRate;
    if (frames < 1) {
        value = to;
        step = 0;
    } else {
        step = (to - value) / frames;
    }
}

Mixer::Mixer(std::shared_ptr<const SoundBank> bank) : bank_(std::move(bank)) {}

bool Mixer::PlayEffect(int clip, float gain, float pan, float rate) {
    return queue_.Push({.kind = AudioCommand::Kind::PlayEffect, .index = clip, .gain = gain, .pan = pan, .rate = rate});
}

bool Mixer::PlayMusic(int track, float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::PlayMusic, .index = track, .seconds = fadeSeconds});
}

bool Mixer::StopMusic(float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::StopMusic, .seconds = fadeSeconds});
}

bool Mixer::SetVolume(AudioBus bus, float gain, float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::SetVolume,
                        .bus = bus,
                        .gain = std::clamp(gain, 0.f, 1.f),
                        .seconds = fadeSeconds});
}

bool Mixer::SetPaused(bool paused, float fadeSeconds) {
    return queue_.Push({.kind = AudioCommand::Kind::SetPaused, .flag = paused, .seconds = fadeSeconds});
}

void Mixer::Apply(const AudioCommand& c) {
    switch (c.kind) {
        case AudioCommand::Kind::PlayEffect: StartEffect(c); break;
        case AudioCommand::Kind::PlayMusic: {
            if (c.index < 0 || static_cast<size_t>(c.index) >= bank_->music.size()) break;
            MusicPlayer& now = players_[static_cast<size_t>(current_)];
            // The track already playing or fading in carries on. After StopMusic the target is 0,
            // so asking for the same track starts it again from the top.
            if (now.track == c.index && now.gain.target > 0) break;
            // The other player takes the new track from its start; the old one fades out beside it.
            now.gain.Set(0, c.seconds);
            current_ = 1 - current_;
            MusicPlayer& p = players_[static_cast<size_t>(current_)];
            // This player may still be fading out an earlier track, whose notes must not sound on
            // into the new one.
            for (SynthVoice& v : p.voices) v.Cut();
            p.track = c.index;
            p.step = 0;
            p.next = 0;
            p.untilStep = 0;
            // With no track to fade from, the music starts at full gain. The value is set before
            // the ramp, since Set works out its step from it.
            p.gain.value = now.track < 0 ? 1.f : 0.f;
            p.gain.Set(1, now.track < 0 ? 0.f : c.seconds);
            // A fade of no length has already brought the old player to 0, so it is released here.
            // This has to follow the tests of now.track above, which would otherwise see no old
            // track.
            if (now.gain.value <= 0) now.track = -1;
            break;
        }
        case AudioCommand::Kind::StopMusic:
            for (MusicPlayer& p : players_) p.gain.Set(0, c.seconds);
            break;
        case AudioCommand::Kind::SetVolume:
            (c.bus == AudioBus::Music ? musicBus_ : effectsBus_).Set(c.gain, c.seconds);
            break;
        case AudioCommand::Kind::SetPaused:
            paused_ = c.flag;
            pause_.Set(c.flag ? 0.f : 1.f, c.seconds);
            break;
    }
}

void Mixer::StartEffect(const AudioCommand& c) {
    if (c.index < 0 || static_cast<size_t>(c.index) >= bank_->effects.size()) return;
    const EffectClip& clip = bank_->effects[static_cast<size_t>(c.index)];
    if (clip.samples.empty()) return;  // still to be rendered
    if (paused_ && !clip.overPause) return;
    int same = 0;
    EffectVoice* free = nullptr;
    EffectVoice* oldest = &effects_[0];
    for (EffectVoice& v : effects_) {
        if (!v.clip) {
            if (!free) free = &v;
            continue;
        }
        // Voices already fading out do not count towards the clip's limit.
        if (v.clipIndex == c.index && v.fadeStep == 0) ++same;
        if (v.age < oldest->age) oldest = &v;
    }
    if (same >= clip.maxVoices) return;
    EffectVoice* v = free;
    if (!v) {
        // Every voice busy: the oldest gives way, fading out rather than clicking.
        oldest->fadeStep = -1.f / kVoiceFadeFrames;
        return;
    }
    v->clip = &clip;
    v->clipIndex = c.index;
    v->pos = 0;
    // The lower bound keeps the position moving forward, so every voice reaches the end of its
    // clip.
    v->rate = std::clamp(c.rate, 0.25f, 4.f);
    PanGains(c.pan, v->left, v->right);
    v->left *= c.gain;
    v->right *= c.gain;
    v->fade = 1;
    v->fadeStep = 0;
    v->age = ++age_;
}

void Mixer::RenderEffects(float* normal, float* over, int frames) {
    for (EffectVoice& v : effects_) {
        if (!v.clip) continue;
        float* out = v.clip->overPause ? over : normal;
        const float* s = v.clip->samples.data();
        // Interpolation reads sample k + 1, so a voice must stop before the last sample. At
        // position 2.25 it mixes three quarters of sample 2 with a quarter of sample 3.
        // StartEffect turns away empty clips, so the size less one cannot wrap.
        const double last = static_cast<double>(v.clip->samples.size() - 1);
        for (int i = 0; i < frames; ++i) {
            if (v.pos >= last || v.fade <= 0) {
                v.clip = nullptr;
                break;
            }
            const size_t k = static_cast<size_t>(v.pos);
            const float t = static_cast<float>(v.pos - static_cast<double>(k));
            const float x = (s[k] + (s[k + 1] - s[k]) * t) * v.fade;
            out[2 * i] += x * v.left;
            out[2 * i + 1] += x * v.right;
            v.pos += v.rate;
            if (v.fadeStep != 0) v.fade += v.fadeStep;
        }
    }
}

// Starts the notes due at this step and moves on by one. The notes must be sorted by step: one
// whose step has already passed would hold back those behind it until the track wraps.
void Mixer::StepMusic(MusicPlayer& p) {
    const MusicTrack& track = bank_->music[static_cast<size_t>(p.track)];
    while (p.next < track.notes.size() && track.notes[p.next].step == p.step) {
        const MusicNote& n = track.notes[p.next++];
        const MusicPart& part = track.parts[n.part];
        SynthVoice* voice = nullptr;
        for (SynthVoice& v : p.voices) {
            if (!v.active()) {
                voice = &v;
                break;
            }
            if (!voice || v.level() < voice->level()) voice = &v;  // else the quietest gives way
        }
        // Two steps of 0.25 seconds sound for 0.46 seconds.
        voice->Start(bank_->instruments[static_cast<size_t>(part.instrument)], n.midi,
                     static_cast<float>(n.steps * track.stepSeconds) * kGate, n.velocity * part.gain, ++p.seed);
    }
    if (++p.step >= track.totalSteps) {
        p.step = 0;
        p.next = 0;
    }
    // Added, not assigned, so the fraction left from the last step carries over: with 100.5 frames
    // to a step, steps last 101 and 100 frames in turn and the tempo does not drift.
    p.untilStep += track.stepSeconds * kSampleRate;
}

void Mixer::RenderMusic(MusicPlayer& p, float* out, int frames) {
    int done = 0;
    while (done < frames) {
        if (p.untilStep <= 0) StepMusic(p);
        // Renders up to the next step or the end of the block, whichever is nearer; the minimum of
        // one frame keeps the loop going even if a step is shorter than that.
        const int n = std::min(frames - done, std::max(1, static_cast<int>(std::ceil(p.untilStep))));
        for (SynthVoice& v : p.voices) v.Render(out + 2 * done, n, 1.f);
        p.untilStep -= n;
        done += n;
    }
}

void Mixer::Render(float* out, int frames) {
    AudioCommand c;
    while (queue_.Pop(c)) Apply(c);

    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        std::fill(music_.begin(), music_.begin() + 2 * n, 0.f);
        std::fill(normal_.begin(), normal_.begin() + 2 * n, 0.f);
        std::fill(over_.begin(), over_.begin() + 2 * n, 0.f);

        // Fully paused, the game's sound stands still: the music resumes where it stopped.
        const bool silent = paused_ && pause_.value <= 0;
        if (silent) {
            // Normal effects caught by the pause are dropped and do not resume, while the skipped
            // players keep their step, voices and gain.
            for (EffectVoice& v : effects_)
                if (v.clip && !v.clip->overPause) v.clip = nullptr;
        } else {
            for (MusicPlayer& p : players_) {
                if (p.track < 0) continue;
                std::fill(scratch_.begin(), scratch_.begin() + 2 * n, 0.f);
                RenderMusic(p, scratch_.data(), n);
                for (int i = 0; i < n; ++i) {
                    const float g = p.gain.Next();
                    music_[2 * i] += scratch_[2 * i] * g;
                    music_[2 * i + 1] += scratch_[2 * i + 1] * g;
                }
                // Both are tested because a player about to fade in also has a value of 0, but a
                // target of 1.
                if (p.gain.value <= 0 && p.gain.target <= 0) {
                    for (SynthVoice& v : p.voices) v = SynthVoice();
                    p.track = -1;
                }
            }
        }
        RenderEffects(normal_.data(), over_.data(), n);

        for (int i = 0; i < n; ++i) {
            const float mb = musicBus_.Next(), eb = effectsBus_.Next(), pg = pause_.Next();
            // Effects allowed over a pause skip the pause gain but still follow the effects bus.
            float l = pg * (mb * music_[2 * i] + eb * normal_[2 * i]) + eb * over_[2 * i];
            float r = pg * (mb * music_[2 * i + 1] + eb * normal_[2 * i + 1]) + eb * over_[2 * i + 1];
            const float peak = std::max(std::fabs(l), std::fabs(r));
            // Both channels share one gain, so limiting does not shift the stereo balance. It
            // drops at once, a peak of twice the ceiling giving 0.5, then closes a small share of
            // the gap to 1 each frame: about 0.82 after 0.15 seconds.
            if (peak * limiter_ > kCeiling) limiter_ = kCeiling / peak;
            else limiter_ = std::min(1.f, limiter_ + (1.f - limiter_) * kReleasePerFrame);
            // The division may round a hair over the ceiling.
            out[2 * i] = std::clamp(l * limiter_, -kCeiling, kCeiling);
            out[2 * i + 1] = std::clamp(r * limiter_, -kCeiling, kCeiling);
        }
        out += 2 * n;
        frames -= n;
    }
}
