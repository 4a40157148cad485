#pragma once
// The numbers std::mt19937 gives for a seed, each worked out when it is asked for. A fan plan takes a
// few dozen of them, and a whole generator would first set up and twist all 624 words of its state:
// the first word out needs only the first 398 set up and one twisted.
#include <algorithm>
#include <array>
#include <cstdint>

class FirstDraws {
public:
    using result_type = uint32_t;

    explicit FirstDraws(uint32_t seed) : last_(seed) { x_[0] = seed; }

    uint32_t operator()() {
        if (next_ == kN) {
            // Past the first 624 every word is set up: the generator's own twist of them all.
            for (int k = 0; k < kN; ++k) Twist(k);
            next_ = 0;
        } else if (firstRound_) {
            SetUpTo(std::min(next_ + kM + 1, kN));
            Twist(next_);
        }
        uint32_t y = x_[static_cast<size_t>(next_++)];
        if (next_ == kN) firstRound_ = false;
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

private:
    static constexpr int kN = 624, kM = 397;

    // The seeding recurrence, for the words [set_, end).
    void SetUpTo(int end) {
        for (; set_ < end; ++set_) {
            last_ = 1812433253u * (last_ ^ (last_ >> 30)) + static_cast<uint32_t>(set_);
            x_[static_cast<size_t>(set_)] = last_;
        }
    }
    // Word k in place, in the order the generator twists them, so the words it reads are old or new
    // just as there.
    void Twist(int k) {
        const uint32_t y =
            (x_[static_cast<size_t>(k)] & 0x80000000u) | (x_[static_cast<size_t>((k + 1) % kN)] & 0x7fffffffu);
        x_[static_cast<size_t>(k)] = x_[static_cast<size_t>((k + kM) % kN)] ^ (y >> 1) ^ ((y & 1) ? 0x9908b0dfu : 0u);
    }

    std::array<uint32_t, kN> x_;
    uint32_t last_;
    int set_ = 1;   // words set up from the seed
    int next_ = 0;  // the word the next number comes from
    bool firstRound_ = true;
};
