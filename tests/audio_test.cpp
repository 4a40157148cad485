// The mix, rendered offline and read sample by sample: effects, the coin cap, the limiter, the
// music switch, the cross-fade, the pause; the sound data's checks; and, through the driver, what the
// player hears of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "Engine/Audio/Audio.h"
#include "Engine/UI.h"
#include "tests/GameFixture.h"

namespace {

// The mixers of a test are built from this one const bank, so when two of them are compared only
// the calls made on them can differ, not the sound data.
std::shared_ptr<const SoundBank> Bank() { return SharedSoundBank(BUSKER_ASSETS_DIR); }

// Renders the next stretch of the mixer's output and returns it interleaved, two floats per frame.
// Successive calls carry on from where the mixer stands, so a call whose result is dropped serves
// to skip time. The last block is whatever remains: 1000 frames go out as 480, 480 and 40.
std::vector<float> Render(Mixer& m, float seconds) {
    std::vector<float> out(2 * static_cast<size_t>(seconds * kSampleRate));
    // In device-sized blocks, as an output asks for them.
    for (size_t done = 0; done < out.size(); done += 2 * 480)
        m.Render(out.data() + done, static_cast<int>(std::min<size_t>(480, (out.size() - done) / 2)));
    return out;
}

// The range counts floats, not frames, so its bounds come from At(). `to` is cut to the end of the
// data, and an empty range gives 0: a check for silence therefore needs a render long enough to
// cover the range it names.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// The whole frame is found first and doubled after, so the index is even and lands on the first
// channel of a frame. Doubling before the cast could land between the two channels.
size_t At(float seconds) { return 2 * static_cast<size_t>(seconds * kSampleRate); }

// Forward radix-2 transform in place, without scaling. The size has to be a power of two, since
// both the index reversal and the doubling of `len` rely on halving it evenly.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order. `j` counts upward with its carry running from the top
    // bit down: for n = 8, i = 1, 2, 3, 4 meets j = 4, 2, 6, 1.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        // Each pair comes up twice, once from either side. Swapping only when i < j does it once;
        // a second swap would put both back.
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of half the length into ones of `len`: pairs first, then fours, up to n.
    // `w` is the turn between neighbouring bins at that length, and `t` steps through its powers
    // by multiplication.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t = 1;
            for (size_t k = 0; k < len / 2; ++k, t *= w) {
                // Both inputs are copied before either output is written, because the results go
                // back into the same two places.
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The energy per window of a stereo render's mono sum in each band (from, to Hz), from the spectra
// of half-overlapping Hann windows; `from` and `to` pick frames out of it.
struct Band {
    // The lower edge is rounded up to a bin and the upper one down, and the upper bin itself is
    // left out.
    double fromHz, toHz;
};
std::vector<double> BandEnergies(const std::vector<float>& stereo, const std::vector<Band>& bands, size_t from = 0,
                                 size_t to = SIZE_MAX) {
    // Must stay a power of two for Fft(). It also sets the resolution: a bin is kSampleRate / 4096
    // Hz wide.
    constexpr size_t kSize = 4096;
    // From here on positions are frames, half the number of floats, unlike the indices Peak()
    // takes.
    to = std::min(to, stereo.size() / 2);
    std::vector<double> energy(bands.size());
    size_t windows = 0;
    std::vector<double> hann(kSize);
    // The weight is 0 at the window's start and 1 at its middle, i = 2048. With a hop of half a
    // window the weights of two overlapping windows add up to 1, so no part of the sound inside
    // the range counts for much less than another.
    for (size_t i = 0; i < kSize; ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / kSize);
    std::vector<std::complex<double>> a(kSize);
    // A rest shorter than a full window is dropped, and a range under 4096 frames yields no window
    // at all and so an energy of 0 in the bands.
    for (size_t start = from; start + kSize <= to; start += kSize / 2, ++windows) {
        for (size_t i = 0; i < kSize; ++i)
            a[i] = hann[i] * 0.5 * (stereo[2 * (start + i)] + stereo[2 * (start + i) + 1]);
        Fft(a);
        for (size_t b = 0; b < bands.size(); ++b) {
            // Turns Hz into bins. At a rate of 48000, for example, 300 Hz is 25.6 and starts at
            // bin 26. The upper edge stops at half the transform size, since the bins beyond only
            // mirror the lower ones for a real signal.
            const auto lo = static_cast<size_t>(std::ceil(bands[b].fromHz * kSize / kSampleRate));
            const auto hi = static_cast<size_t>(std::min(bands[b].toHz * kSize / kSampleRate, kSize / 2.0));
            for (size_t k = lo; k < hi; ++k) energy[b] += std::norm(a[k]);
        }
    }
    // Dividing by the number of windows makes this a mean, so renders of different lengths can be
    // compared. The floor of 1 avoids 0 / 0 when no window fitted.
    for (double& e : energy) e /= static_cast<double>(std::max<size_t>(1, windows));
    return energy;
}

double BandEnergy(const std::vector<float>& stereo, double fromHz, double toHz, size_t from = 0, size_t to = SIZE_MAX) {
    return BandEnergies(stereo, {{fromHz, toHz}}, from, to)[0];
}

// For ratios of energy, hence the factor 10: 0.01 gives -20 and 100 gives 20.
double Db(double ratio) { return 10 * std::log10(ratio); }

TEST(MixerTest, EveryEffectIsAudibleShortAndBelowFullScale) {
    auto bank = Bank();
    ASSERT_GE(bank->effects.size(), 12u);
    for (size_t i = 0; i < bank->effects.size(); ++i) {
        const EffectClip& clip = bank->effects[i];
        // A fresh mixer for each effect, so that no tail, voice count or limiter state is carried
        // over from the one before.
        Mixer m(bank);
        m.PlayEffect(static_cast<int>(i), 1, 0, 1);
        std::vector<float> mix = Render(m, 3);
        EXPECT_GT(Peak(mix), 0.1f) << clip.name;
        EXPECT_LT(Peak(mix), Mixer::kCeiling) << clip.name;
        EXPECT_LT(clip.Seconds(), 2.f) << clip.name;
        // Exactly 0, not merely quiet: the voice must have ended. The render is 3 s long so that a
        // full second is left to look at here.
        EXPECT_EQ(Peak(mix, At(2)), 0.f) << clip.name << " is still sounding after 2 s";
    }
}

TEST(MixerTest, ARainOfCoinsIsAFewCoinsAndNothingClips) {
    auto bank = Bank();
    const int coin = bank->FindEffect("Coin");
    // FindEffect() gives -1 for a name the bank lacks, and the cast would make that a huge index.
    // The bank must therefore hold a "Coin".
    const EffectClip& clip = bank->effects[static_cast<size_t>(coin)];
    Mixer rain(bank), few(bank);
    for (int i = 0; i < 20; ++i) rain.PlayEffect(coin, 1, 0, 1);
    // As many requests as the cap allows. The equality below means that the requests beyond it
    // leave no trace in the rain: they neither add a voice nor restart or change one that sounds.
    for (int i = 0; i < clip.maxVoices; ++i) few.PlayEffect(coin, 1, 0, 1);
    std::vector<float> a = Render(rain, 1.5f), b = Render(few, 1.5f);
    EXPECT_EQ(a, b);
    EXPECT_LE(clip.maxVoices, 4);
    EXPECT_LT(Peak(a), 1.f);

    // Everything at once, twice over, on top of the music: the limiter holds the ceiling.
    Mixer all(bank);
    all.PlayMusic(bank->FindMusic("NeonBoulevard"), 0);
    // Rendered and dropped, so that the burst falls on music well under way.
    Render(all, 20);
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < bank->effects.size(); ++i) all.PlayEffect(static_cast<int>(i), 1, 0, 1);
    std::vector<float> loud = Render(all, 1);
    EXPECT_GT(Peak(loud), 0.5f);
    EXPECT_LE(Peak(loud), Mixer::kCeiling);
}

// After a burst the limiter lets go again: once the effects have ended, the music plays at the level
// it has without the burst, not held down for good.
TEST(MixerTest, TheLimiterLetsTheLevelComeBackAfterALoudBurst) {
    auto bank = Bank();
    Mixer calm(bank), burst(bank);
    for (Mixer* m : {&calm, &burst}) m->PlayMusic(bank->FindMusic("NeonBoulevard"), 0);
    std::vector<float> before = Render(calm, 20);
    // Both mixers must agree to the sample before the burst; only then can a later difference in
    // level be put down to it.
    EXPECT_EQ(Render(burst, 20), before);
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < bank->effects.size(); ++i) burst.PlayEffect(static_cast<int>(i), 1, 0, 1);
    const std::vector<float> quiet = Render(calm, 6), loud = Render(burst, 6);
    // Root mean square over a range of floats, both channels together. An empty range would divide
    // by zero, so `to` has to lie above `from`.
    auto rms = [](const std::vector<float>& s, size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(to - from));
    };
    // Shows that the limiter really was at work. Without this a burst too soft to need it would
    // pass the level check below and prove nothing.
    ASSERT_EQ(Peak(loud, 0, At(0.5f)), Mixer::kCeiling) << "the burst is held at the ceiling";
    // The effects are over within 2 s; the last seconds are music alone in both.
    EXPECT_NEAR(Db(rms(loud, At(4), At(6)) / rms(quiet, At(4), At(6))), 0, 0.1);
}

TEST(MixerTest, MusicOffSilencesTheMusicBusExactlyWhileEffectsPlay) {
    auto bank = Bank();
    // One has its music muted and is then told to play a track, the other is never asked for
    // music. Comparing them sample for sample shows that a muted track leaves nothing in the mix,
    // not even an effect on the limiter.
    Audio off(bank), effectsOnly(bank);
    off.SetMusicVolume(0);
    off.PlayMusic("OldTown");
    std::vector<float> a = Render(off.mixer(), 0.5f), b = Render(effectsOnly.mixer(), 0.5f);
    EXPECT_EQ(Peak(a), 0.f);
    for (const char* e : {"Coin", "Purchase", "LevelUp"}) {
        ASSERT_TRUE(off.PlayEffect(e));
        ASSERT_TRUE(effectsOnly.PlayEffect(e));
        a = Render(off.mixer(), 0.7f);
        b = Render(effectsOnly.mixer(), 0.7f);
        EXPECT_GT(Peak(a), 0.05f) << e;
        EXPECT_EQ(a, b) << e;
    }
    // At volume 0 no track is reported as playing, although PlayMusic() was called.
    EXPECT_EQ(off.musicPlaying(), "");

    // Switched off while it plays: it fades, then is exactly nothing.
    Audio playing(bank);
    playing.PlayMusic("Harbour");
    EXPECT_GT(Peak(Render(playing.mixer(), 10)), 0.1f);
    playing.SetMusicVolume(0);
    // Gives the fade its time and drops it; what follows is held to exact silence.
    Render(playing.mixer(), 0.3f);
    EXPECT_EQ(Peak(Render(playing.mixer(), 2)), 0.f);
    // No new PlayMusic() call is made: turning the volume up is enough to bring the music back.
    playing.SetMusicVolume(1);
    EXPECT_GT(Peak(Render(playing.mixer(), 2)), 0.05f);
}

TEST(MixerTest, AWorldChangeCrossFadesIntoTheNewTrackFromItsStart) {
    auto bank = Bank();
    const int oldTown = bank->FindMusic("OldTown"), harbour = bank->FindMusic("Harbour");
    // `before` goes on with the old track as if no change had come, and `alone` will play the new
    // one without the old. Together they show what either part of the cross-fade sounds like by
    // itself.
    Mixer m(bank), alone(bank), before(bank);
    m.PlayMusic(oldTown, 2);
    before.PlayMusic(oldTown, 2);
    EXPECT_EQ(Render(m, 8), Render(before, 8));  // the first track starts at once, at full level

    m.PlayMusic(harbour, 2);
    // Started at the same moment as the fade, so its samples line up with the new track inside it.
    // Had the fade entered the track anywhere but at its start, the difference after the fade
    // would not vanish.
    alone.PlayMusic(harbour, 0);
    std::vector<float> fade = Render(m, 6), reference = Render(alone, 6);
    std::vector<float> oldPart = Render(before, 6);
    // Both are heard halfway, the old one gone once the fade is over.
    float diffMid = 0, diffAfter = 0;
    // The middle of the two-second fade. A clear difference here is the old track still sounding
    // and the new one not yet at full level; the next loop starts 50 ms past the fade's end, where
    // nothing of that may be left.
    for (size_t i = At(0.8f); i < At(1.2f); ++i) diffMid = std::max(diffMid, std::fabs(fade[i] - reference[i]));
    for (size_t i = At(2.05f); i < fade.size(); ++i) diffAfter = std::max(diffAfter, std::fabs(fade[i] - reference[i]));
    EXPECT_GT(diffMid, 0.02f);
    EXPECT_LT(diffAfter, 1e-6f);
    // No hole in the middle: every 100 ms of the fade carries sound.
    for (float t = 0; t < 2; t += 0.1f) EXPECT_GT(Peak(fade, At(t), At(t + 0.1f)), 0.02f) << t;
    EXPECT_GT(Peak(oldPart, At(2.05f)), 0.05f);  // the old track was not simply over
}

TEST(MixerTest, APauseSilencesTheGameButNotTheVideoCues) {
    auto bank = Bank();
    Audio a(bank);
    a.PlayMusic("OldTown");
    Render(a.mixer(), 10);
    a.PlayEffect("Coin");
    a.SetPaused(true);
    // Renders the fade-out and 10 ms more, after which the output has to be exactly 0 although
    // both the music and a coin were sounding.
    Render(a.mixer(), Audio::kPauseFadeSeconds + 0.01f);
    EXPECT_EQ(Peak(Render(a.mixer(), 1)), 0.f);
    EXPECT_FALSE(a.PlayEffect("Coin"));
    EXPECT_EQ(Peak(Render(a.mixer(), 1)), 0.f);
    // This cue is accepted during the pause, while "Coin" was refused just above: the pause tells
    // effects apart by name.
    EXPECT_TRUE(a.PlayEffect("AdStart"));
    std::vector<float> cue = Render(a.mixer(), 2);
    EXPECT_GT(Peak(cue), 0.1f);
    EXPECT_EQ(Peak(cue, At(1.8f)), 0.f);

    a.SetPaused(false);
    EXPECT_GT(Peak(Render(a.mixer(), 1)), 0.05f);
    EXPECT_TRUE(a.PlayEffect("Coin"));
    // The list holds accepted requests only, in order. Three coins were asked for and two appear,
    // as the one refused during the pause leaves no entry.
    EXPECT_EQ(a.TakeStarted(), (std::vector<std::string>{"Coin", "AdStart", "Coin"}));
}

TEST(MixerTest, EachWorldsTrackLastsOverAMinuteAndTracksLoop) {
    auto bank = Bank();
    for (const char* name : {"OldTown", "Harbour", "NeonBoulevard"}) {
        const int t = bank->FindMusic(name);
        ASSERT_GE(t, 0) << name;
        EXPECT_GE(bank->music[static_cast<size_t>(t)].Seconds(), 60) << name;
    }
    // A one-second track of one short note: it sounds again at every second.
    auto tiny = std::make_shared<const SoundBank>(ParseSoundBank(
        R"({"instruments": {"i": {"wave": "sine", "decay": 0.05, "sustain": 0}}, "effects": {},
            "music": {"T": {"bpm": 60, "stepsPerBeat": 2, "parts": {"p": {"instrument": "i"}},
                            "patterns": {"a": "A4 ."}, "sections": {"S": {"p": "a"}}, "order": ["S"]}}})"));
    // At 60 beats a minute and two steps a beat a step lasts 0.5 s, so "A4 ." makes a loop of one
    // second. The note dies away soon after each start, which leaves 0.6 to 0.95 s of every pass
    // silent.
    Mixer m(tiny);
    m.PlayMusic(0, 0);
    std::vector<float> mix = Render(m, 3.5f);
    for (float at : {0.f, 1.f, 2.f, 3.f}) {
        EXPECT_GT(Peak(mix, At(at), At(at + 0.05f)), 0.1f) << at;
        EXPECT_EQ(Peak(mix, At(at + 0.6f), At(at + 0.95f)), 0.f) << at;
    }
}

// A short note of an instrument without noise is recorded the first time it sounds and read back
// after, at its own velocity: the track sounds as it does with every note synthesised, which a
// breath of noise in the same instruments keeps them.
TEST(MixerTest, RecordedNotesSoundAsSynthesisedOnes) {
    // Builds the same bank with a chosen noise level in all four instruments, so that the noise is
    // the only thing in which two banks differ.
    auto bank = [](const std::string& noise) {
        std::string text = R"({"instruments": {
            "arp": {"wave": "square", "gain": 0.3, "decay": 0.08, "sustain": 0, "release": 0.04, "cutoff": 2000,
                    "cutoffEnv": 3000, "noise": N},
            "bass": {"wave": "saw", "gain": 0.3, "decay": 0.1, "sustain": 0.4, "release": 0.05, "cutoff": 500, "noise": N},
            "kick": {"wave": "sine", "decay": 0.1, "sustain": 0, "release": 0.05, "pitchDrop": 24, "note": "C2", "noise": N},
            "pad": {"wave": "saw", "gain": 0.1, "attack": 0.3, "release": 0.9, "detune": 8, "cutoff": 3000, "noise": N}},
          "effects": {},
          "music": {"T": {"bpm": 120, "stepsPerBeat": 4, "parts": {"arp": {"instrument": "arp", "gain": 0.8},
                    "bass": {"instrument": "bass"}, "kick": {"instrument": "kick", "drum": true},
                    "pad": {"instrument": "pad"}},
                    "patterns": {"a": "A4 C5! E5? C5 A4 - E5 C5", "b": "A1 . A2? . A1 - - .", "k": "x . . . x? . . .",
                                 "p": "A3,C4,E4 - - - - - - -"},
                    "sections": {"S": {"arp": "a", "bass": "b", "kick": "k", "pad": "p"}}, "order": ["S", "S+3"]}}})";
        // Each round replaces the N of the first ": N" left. It ends because the text put in
        // starts with a digit and so never makes a new match.
        for (size_t at; (at = text.find(": N")) != std::string::npos;) text.replace(at + 2, 1, noise);
        return std::make_shared<const SoundBank>(ParseSoundBank(text));
    };
    // Any noise above zero keeps an instrument's notes from being recorded. This amount is far too
    // small to matter in the comparison below, yet it switches the whole second bank to live
    // synthesis.
    auto recorded = bank("0"), synthesised = bank("0.000001");
    // The arp has four pairs of pitch and length (A4, C5 and E5 of one step, A4 of two), and its
    // section raised by 3 adds three, as A4 becomes the C5 already there. The bass has three and
    // three more, the kick one for both sections: 14.
    const MusicTrack& track = recorded->music[0];
    const uint16_t pad = 3;
    // The pad's chord is held for eight steps, a full second, and stays live. The notes of the
    // other parts must each point at a recording.
    for (const MusicNote& n : track.notes) EXPECT_EQ(n.recording == kLiveNote, n.part == pad) << n.part;
    // The notes of arp, bass and kick, each length and pitch once: the transposed C5 is the other's.
    EXPECT_EQ(track.recordingFrames.size(), 14u);
    for (const MusicNote& n : synthesised->music[0].notes) EXPECT_EQ(n.recording, kLiveNote);

    Mixer a(recorded), b(synthesised);
    a.PlayMusic(0, 0);
    b.PlayMusic(0, 0);
    const std::vector<float> x = Render(a, 5), y = Render(b, 5);  // two times round, and a half
    // The energy of what differs, set against the energy of the synthesised signal. The limit of
    // -60 dB allows one millionth of it, so the recordings may deviate slightly but not audibly.
    // The second round is included, in which the recordings made in the first are read back.
    double signal = 0, difference = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        signal += double(y[i]) * y[i];
        difference += double(x[i] - y[i]) * (x[i] - y[i]);
    }
    EXPECT_GT(Peak(y, At(2), At(4)), 0.1f);
    EXPECT_LT(Db(difference / signal), -60);
    std::cout << "recorded against synthesised: " << Db(difference / signal) << " dB\n";
}

TEST(MixTest, TheBreathOfTheWhistleFluteAndMarimbaIsLowPassed) {
    auto bank = Bank();
    for (const char* name : {"whistle", "flute", "marimba"}) {
        const auto at = std::find(bank->instrumentNames.begin(), bank->instrumentNames.end(), name);
        ASSERT_NE(at, bank->instrumentNames.end()) << name;
        const Instrument& shipped = bank->instruments[static_cast<size_t>(at - bank->instrumentNames.begin())];
        Instrument open = shipped;
        // With a cutoff of 0 the breath stays unfiltered. All else is copied from the shipped
        // instrument, so the two notes differ by that filter alone.
        open.noiseCutoffHz = 0;
        // Plays the voice directly, without a mixer, so no limiter or bus touches the result. The
        // mono signal is written to both channels because BandEnergy() takes half their sum, which
        // gives the mono signal back.
        auto note = [](const Instrument& in, float midi) {
            std::vector<float> mono(static_cast<size_t>(1.5f * kSampleRate)), stereo(2 * mono.size());
            SynthVoice v;
            v.Start(in, midi, 1, 1, 5);
            v.Render(mono.data(), static_cast<int>(mono.size()), 1);
            for (size_t i = 0; i < mono.size(); ++i) stereo[2 * i] = stereo[2 * i + 1] = mono[i];
            return stereo;
        };
        for (float midi : {67.f, 76.f}) {
            const std::vector<float> a = note(shipped, midi), b = note(open, midi);
            // At most a hundredth of the open version's energy may be left above 6 kHz.
            EXPECT_LT(Db(BandEnergy(a, 6000, 24000) / BandEnergy(b, 6000, 24000)), -20) << name << " " << midi;
            // The tone itself is untouched.
            EXPECT_NEAR(Db(BandEnergy(a, 0, 24000) / BandEnergy(b, 0, 24000)), 0, 0.5) << name << " " << midi;
        }
    }
}

// Every world's track for its whole length, as a phone's small speaker plays it (above 300 Hz), and
// the coin chime on top: one test, so each track is rendered once.
TEST(MixTest, TheWorldsSoundAlikeOnAPhoneWithPresenceAndTheCoinSitsWithThem) {
    auto bank = Bank();
    Audio coins(bank);
    std::vector<float> chimes;
    // 24 chimes at 1.2 a second make 20 s. They share one Audio, so variants change and tails run
    // on as they do in play.
    for (int i = 0; i < 24; ++i) {  // about as often as they fall in a busy street
        coins.PlayEffect("Coin");
        std::vector<float> b = Render(coins.mixer(), 1 / 1.2f);
        chimes.insert(chimes.end(), b.begin(), b.end());
    }
    const double chimeBand = BandEnergy(chimes, 1000, 5000);
    double loudest = -1e9, quietest = 1e9;
    for (const char* name : {"OldTown", "Harbour", "NeonBoulevard"}) {
        const int track = bank->FindMusic(name);
        Mixer m(bank);
        m.PlayMusic(track, 0);
        const std::vector<float> mix = Render(m, static_cast<float>(bank->music[static_cast<size_t>(track)].Seconds()));
        // One call for the four bands, so that a long track is transformed only once. In order:
        // what a phone plays, the presence range, everything, and the band the chime is measured
        // in.
        const std::vector<double> e = BandEnergies(mix, {{300, 24000}, {2000, 6000}, {0, 24000}, {1000, 5000}});
        const double phone = Db(e[0]);
        loudest = std::max(loudest, phone);
        quietest = std::min(quietest, phone);
        EXPECT_GT(e[1] / e[2], 0.004) << name;
        if (std::string(name) == "NeonBoulevard") {  // its start was nine seconds of a quiet pad
            // The bounds are frames here. The first five seconds may lie at most 8 dB below the
            // level of the whole track.
            EXPECT_GT(Db(BandEnergy(mix, 300, 24000, 0, 5 * kSampleRate)), phone - 8);
        }
        const double coin = Db(chimeBand / e[3]);
        std::cout << name << ": the coin chime against the music in 1-5 kHz: " << coin << " dB\n";
        EXPECT_GT(coin, -8) << name;
        EXPECT_LT(coin, 5) << name;
    }
    // Compares the extremes, so no two worlds lie 2 dB or more apart.
    EXPECT_LT(loudest - quietest, 2);
}

TEST(MixTest, TheCoinChimeVaries) {
    auto bank = Bank();
    const EffectClip& coin = bank->effects[static_cast<size_t>(bank->FindEffect("Coin"))];
    ASSERT_GE(coin.variants.size(), 3u);
    Audio a(bank);
    std::vector<std::vector<float>> heard;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(a.PlayEffect("Coin"));
        std::vector<float> one = Render(a.mixer(), 1.5f);
        // A render counts as new only if it matches none kept so far in all its samples. That
        // relies on the coin being over within the 1.5 s rendered, as a tail reaching into the
        // next one would look like another variant.
        if (std::find(heard.begin(), heard.end(), one) == heard.end()) heard.push_back(one);
    }
    EXPECT_GE(heard.size(), 3u);
    // Whichever variant sounds, the name reported is that of the effect.
    EXPECT_EQ(a.TakeStarted(), std::vector<std::string>(12, "Coin"));
    // Variants count together against the cap: a rain of coins stays a patter.
    Mixer rain(bank), few(bank);
    for (int i = 0; i < 12; ++i) rain.PlayEffect(coin.variants[static_cast<size_t>(i) % coin.variants.size()], 1, 0, 1);
    for (int i = 0; i < coin.maxVoices; ++i)
        few.PlayEffect(coin.variants[static_cast<size_t>(i) % coin.variants.size()], 1, 0, 1);
    EXPECT_EQ(Render(rain, 1), Render(few, 1));
}

TEST(SoundBankTest, BadDataIsRefusedNamingTheField) {
    // The pieces are joined into whole documents: `head` opens the outer object, `noMusic` closes
    // it, and track() sets a body in as the value of "T" and closes both "music" and the outer
    // object.
    const std::string head = R"({"instruments": {"i": {"wave": "sine"}}, )";
    const std::string noMusic = R"(, "music": {}})";
    auto track = [&](const std::string& body) { return head + R"("effects": {}, "music": {"T": )" + body + "}}"; };
    const std::string okParts = R"("parts": {"p": {"instrument": "i"}}, )";
    struct Case {
        std::string json, message;
    } cases[] = {
        {R"({"instruments": {"i": {"wave": "hiss"}}, "effects": {}, "music": {}})", "instruments.i.wave"},
        {head + R"("effects": {"E": {"notes": [[0, 0.1, "C4", "nobody"]]}})" + noMusic, "no instrument \"nobody\""},
        {head + R"("effects": {"E": {"notes": [[0, 0.1, "H4", "i"]]}})" + noMusic, "effects.E.notes[0]"},
        {head + R"("effects": {"E": {"notes": []}})" + noMusic, "effects.E.notes"},
        {head +
             R"("effects": {"E": {"gain": 1, "notes": [[0, 0.2, "C4", "i"], [0, 0.2, "C4", "i"], [0, 0.2, "C4", "i"], [0, 0.2, "C4", "i"]]}})" +
             noMusic,
         "too near full scale"},
        {track(R"({"bpm": 0, )" + okParts + R"("patterns": {}, "sections": {}, "order": []})"), "music.T.bpm"},
        {track(R"({"bpm": 100, )" + okParts +
               R"("patterns": {"a": "C4 . Q4"}, "sections": {"S": {"p": "a"}}, "order": ["S"]})"),
         "music.T.patterns.a"},
        {track(
             R"({"bpm": 100, "parts": {"p": {"instrument": "i"}, "q": {"instrument": "i"}}, "patterns": {"a": "C4 . .", "b": "C4 ."}, "sections": {"S": {"p": "a", "q": "b"}}, "order": ["S"]})"),
         "does not divide"},
        {track(R"({"bpm": 100, )" + okParts +
               R"("patterns": {"a": "C4"}, "sections": {"S": {"p": "a"}}, "order": ["S", "R+2"]})"),
         "no section \"R\""},
        {track(R"({"bpm": 100, )" + okParts +
               R"("patterns": {"a": "C4"}, "sections": {"S": {"p": "zz"}}, "order": ["S"]})"),
         "no pattern \"zz\""},
        {"{not json", "Sounds:"},
    };
    // The message need only contain the expected words. If parsing succeeds, ADD_FAILURE is
    // reached; an exception that is not a runtime_error is not caught here and fails the test as
    // well.
    for (const Case& c : cases) {
        try {
            ParseSoundBank(c.json);
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Holds, chords, accents and a transposed section, read as written.
    SoundBank ok = ParseSoundBank(track(
        R"({"bpm": 120, "stepsPerBeat": 2, )" + okParts +
        R"("patterns": {"a": "C4 - - . | E4,G4! . x? ."}, "sections": {"S": {"p": "a"}}, "order": ["S", "S+2"]})"));
    // The pattern has eight steps, as the bar line takes none, and is played twice: 16 steps of
    // 0.25 s, or 4 s. "C4 - -" is one note of three steps, and with the two of the chord and the x
    // that makes four notes a pass. The fifth note is C4 again at step 8, raised by 2 to 62.
    const MusicTrack& t = ok.music[0];
    EXPECT_EQ(t.totalSteps, 16u);
    EXPECT_DOUBLE_EQ(t.Seconds(), 4.0);
    ASSERT_EQ(t.notes.size(), 8u);
    EXPECT_EQ(t.notes[0].steps, 3);
    EXPECT_EQ(t.notes[0].midi, 60);
    EXPECT_EQ(t.notes[1].midi, 64);
    EXPECT_EQ(t.notes[2].midi, 67);
    EXPECT_EQ(t.notes[2].velocity, 1.f);
    EXPECT_EQ(t.notes[3].velocity, 0.5f);
    EXPECT_EQ(t.notes[4].step, 8u);
    EXPECT_EQ(t.notes[4].midi, 62);
}

TEST(SoundBankTest, TheBuildsBakedEffectsAreTheRenderedOnesAndOnlyForTheirOwnText) {
    // Opened as binary so that the text has the file's very bytes. A bake belongs to one exact
    // text; even an added space makes it invalid below.
    std::ifstream file(std::string(BUSKER_ASSETS_DIR) + "/Sounds.json", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const SoundBank rendered = ParseSoundBank(text.str());
    const SoundBank built = LoadSoundBank(BUSKER_ASSETS_DIR, BUSKER_BAKED_DIR);
    ASSERT_EQ(built.effects.size(), rendered.effects.size());
    for (size_t i = 0; i < rendered.effects.size(); ++i) {
        EXPECT_EQ(built.effects[i].name, rendered.effects[i].name);
        // The samples are compared inside EXPECT_TRUE so that a failure prints the effect's name
        // rather than two long lists of numbers.
        EXPECT_TRUE(built.effects[i].samples == rendered.effects[i].samples) << rendered.effects[i].name;
        EXPECT_EQ(built.effects[i].gain, rendered.effects[i].gain);
        EXPECT_EQ(built.effects[i].maxVoices, rendered.effects[i].maxVoices);
    }

    const std::string bake = BakeEffects(rendered, text.str());
    // An empty result is how a refused bake shows itself. No exception is expected for damaged
    // data.
    auto read = [](const std::string& bytes, const std::string& of) {
        std::istringstream in(bytes);
        return ReadBakedEffects(in, of);
    };
    EXPECT_EQ(read(bake, text.str()).size(), rendered.effects.size());
    // Sounds.json edited since the bake, or a bake cut short or run on: rendered again.
    EXPECT_TRUE(read(bake, text.str() + " ").empty());
    EXPECT_TRUE(read(bake.substr(0, bake.size() - 1), text.str()).empty());
    EXPECT_TRUE(read(bake + "x", text.str()).empty());
    EXPECT_TRUE(read("", text.str()).empty());
    // A baked effect the text does not have is not played; an effect the bake lacks is rendered.
    BakedEffects partial = read(bake, text.str());
    // Makes a bake that is wrong both ways: the first effect is missing, and one is there that the
    // text does not know.
    partial.erase(rendered.effects[0].name);
    partial["Unheard"] = {0.5f};
    const SoundBank mixed = ParseSoundBank(text.str(), partial);
    EXPECT_EQ(mixed.FindEffect("Unheard"), -1);
    EXPECT_TRUE(mixed.effects[0].samples == rendered.effects[0].samples);
}

TEST(SoundBankTest, EffectsLeftForLaterAreSilentUntilRenderedThenAsRenderedAtOnce) {
    const SoundBank now = LoadSoundBank(BUSKER_ASSETS_DIR);
    // Not const, unlike the other banks: the effects are rendered into it later, while the mixer
    // holds the same object.
    auto later = std::make_shared<SoundBank>(LoadSoundBank(BUSKER_ASSETS_DIR, {}, true));
    ASSERT_EQ(later->pending.size(), now.effects.size());
    const int coin = later->FindEffect("Coin");
    ASSERT_GE(coin, 0);
    Mixer m(later);
    m.PlayEffect(coin, 1, 0, 1);
    EXPECT_EQ(Peak(Render(m, 0.2f)), 0.f);  // nothing to play yet, and nothing read out of bounds

    // Each call that returns true has rendered one effect, and false means none is left, so the
    // count has to equal the number of effects.
    size_t rendered = 0;
    while (RenderPendingEffect(*later)) ++rendered;
    EXPECT_EQ(rendered, now.effects.size());
    for (size_t i = 0; i < now.effects.size(); ++i) {
        EXPECT_TRUE(later->effects[i].samples == now.effects[i].samples) << now.effects[i].name;
        EXPECT_EQ(later->effects[i].gain, now.effects[i].gain);
    }
    // Asked for anew. The mixer needs no notice that the samples have arrived, since it reads the
    // bank it shares.
    m.PlayEffect(coin, 1, 0, 1);
    EXPECT_GT(Peak(Render(m, 0.2f)), 0.01f);
}

// Runs the whole game through its driver and reads from the reported state which sounds were
// started. Has() is for steps in which other sounds may occur too; where a test compares the full
// list, an extra sound fails it.
class SoundGameTest : public GameFixture {
protected:
    std::vector<std::string> Sounds() { return State()["sounds"].get<std::vector<std::string>>(); }
    static bool Has(const std::vector<std::string>& v, const std::string& name) {
        return std::find(v.begin(), v.end(), name) != v.end();
    }
};

TEST_F(SoundGameTest, TheDriverReportsWhatThePlayerHears) {
    StartGame();
    Do("run 1");
    nlohmann::json s = State();
    EXPECT_EQ(s["music"], "OldTown");
    Do("run 20");
    EXPECT_TRUE(Has(Sounds(), "Coin"));

    Do("tap 540 1300\nstep");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Tap"});

    save().Worlds[0].Money = 0;
    // Adds nothing. The field was written directly, and this call lets the money manager act on
    // the new amount.
    mm().ChangeMoney(0);
    Do("step");
    // Execute() is called directly because false is the expected outcome: the click is turned
    // down, and the sound of the refusal is checked next.
    EXPECT_FALSE(driver->Execute("click LevelObjects"));  // not affordable
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Refused"});
    Do("dev MainWindow AddMoney\nstep\nclick LevelObjects");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Purchase"});

    save().Experience = 1e9;
    Do("dev MainWindow AddMoney\nstep\nclick LevelUp\nrun 0.5");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"WindowOpen"});
    Do("click LevelUpWindow/CloseButton\nrun 1");
    // Taken once and kept, so that both checks look at the same list.
    std::vector<std::string> heard = Sounds();
    EXPECT_TRUE(Has(heard, "LevelUp"));
    EXPECT_TRUE(Has(heard, "WindowClose"));

    save().PlayerLevel = 20;
    Do("click ChangeWorldButton\nrun 0.5\nclick LocationButton1\nstep");
    s = State();
    EXPECT_EQ(s["world"], 1);
    EXPECT_EQ(s["music"], "Harbour");
    EXPECT_TRUE(Has(s["sounds"].get<std::vector<std::string>>(), "WindowOpen"));

    // The music switch: off is no music at all.
    Do("click OptionsButton\ntoggle ToggleMusic on\nstep");
    // Turning the toggle on turns the music off, and the state then has null where a track's name
    // would stand. The effects toggle in the next test works the same way round.
    EXPECT_EQ(State()["music"], nullptr);
    EXPECT_EQ(game->audio()->musicVolume(), 0.f);
}

TEST_F(SoundGameTest, TheEffectsSwitchIsStoredBesideTheSaveAndKept) {
    StartGame(nullptr,
              (std::filesystem::temp_directory_path() / ("busker-sound-" + std::to_string(::getpid()))).string());
    // The save must already exist at this point, as the result is dereferenced without a check.
    const std::string before = *game->store().GetString(Storage::kKey);
    Do("click OptionsButton\ntoggle ToggleEffects on");
    EXPECT_EQ(nlohmann::json::parse(Do("store get effects")), "0");
    Do("tap 540 1300\nstep");
    EXPECT_EQ(Sounds(), std::vector<std::string>{});

    Do("restart");
    EXPECT_FALSE(game->audio()->effectsOn());
    EXPECT_TRUE(app().scene().Find("ToggleEffects")->GetComponent<Toggle>()->isOn());
    // The save keeps its fields: the switch lives under its own key.
    auto saved = nlohmann::json::parse(*game->store().GetString(Storage::kKey));
    auto original = nlohmann::json::parse(before);
    // Only the names of the settings are compared, in order, so their values are free to change.
    std::vector<std::string> keys, originalKeys;
    for (auto& [k, v] : saved["Settings"].items()) keys.push_back(k);
    for (auto& [k, v] : original["Settings"].items()) originalKeys.push_back(k);
    EXPECT_EQ(keys, originalKeys);

    Do("click OptionsButton\nstep\ntoggle ToggleEffects off\nclick OptionsButton\nstep");
    // The window was opened while the effects were still off, so only its closing is heard.
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"WindowClose"}));
    Do("tap 540 1300\nstep");
    EXPECT_EQ(nlohmann::json::parse(Do("store get effects")), "1");
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Tap"}));
    // The game is closed before its directory is deleted.
    Do("quit");
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("busker-sound-" + std::to_string(::getpid())));
}

TEST_F(SoundGameTest, ARewardSoundsWhenClaimedAndAfterTheVideoThatTripledIt) {
    // The process id in the name keeps test processes that run at once out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("busker-reward-sound-" + std::to_string(::getpid()));
    StartGame(nullptr, dir.string());
    Do("run 2\nrestart 3600\nrun 1");
    ASSERT_EQ(State()["windows"], nlohmann::json::array({"WelcomeBackWindow"}));
    Do("click WelcomeBackWindow/CloseButton\nstep");
    EXPECT_TRUE(Has(Sounds(), "Reward"));

    Do("restart 3600\nad ready\nrun 1\nclick WelcomeBackWindow/ClaimAdsButton\nstep");
    std::vector<std::string> heard = Sounds();
    EXPECT_TRUE(Has(heard, "AdStart"));
    EXPECT_FALSE(Has(heard, "Reward"));  // not yet: the video is still on
    // Only now is the video finished with its reward granted; both its end cue and the reward's
    // sound are due.
    Do("ad reward\nstep\nstep");
    heard = Sounds();
    EXPECT_TRUE(Has(heard, "AdEnd"));
    EXPECT_TRUE(Has(heard, "Reward"));
    Do("quit");
    std::filesystem::remove_all(dir);
}

TEST_F(SoundGameTest, TheHouseVideoHasASoundOfItsOwn) {
    StartGame();
    Do("run 1\nad ready\nstep\nad show\nstep");
    std::vector<std::string> heard = Sounds();
    EXPECT_TRUE(Has(heard, "AdStart"));
    EXPECT_TRUE(Has(heard, "AdVideo"));
    // Under the pause of the video it is heard through its first second.
    Audio a(Bank());
    a.SetPaused(true);
    Render(a.mixer(), 0.1f);
    ASSERT_TRUE(a.PlayEffect("AdVideo"));
    // Long enough to cover the windows checked next, 0.2 s each from 0.4 s on. Every one of them
    // must carry sound, so a cue that stops early fails.
    const std::vector<float> video = Render(a.mixer(), 1.5f);
    for (float t = 0.4f; t < 1.2f; t += 0.2f) EXPECT_GT(Peak(video, At(t), At(t + 0.2f)), 0.05f) << t;
}

TEST_F(SoundGameTest, SilentInTheBackgroundAndUnderAVideo) {
    StartGame();
    Do("run 1\nfocus lost");
    EXPECT_TRUE(game->audio()->paused());
    Do("tap 540 1300\nstep");
    EXPECT_FALSE(Has(Sounds(), "Tap"));
    Do("focus gained\nstep");
    EXPECT_FALSE(game->audio()->paused());

    Do("ad ready\nstep\nad show\nstep");
    // The pause comes from the video this time, not from lost focus, and the video's own start cue
    // is reported all the same.
    EXPECT_TRUE(game->audio()->paused());
    EXPECT_TRUE(Has(Sounds(), "AdStart"));
    Do("ad reward\nstep");
    EXPECT_FALSE(game->audio()->paused());
    EXPECT_TRUE(Has(Sounds(), "AdEnd"));
}
}  // namespace
