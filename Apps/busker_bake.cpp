// busker-bake SOUNDS.json OUT: renders the sound effects once, at build time, into the file the game
// reads in place of rendering them at every start. A bad Sounds.json fails the build with the same
// message a start would give.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "Engine/Audio/SoundBank.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: busker-bake SOUNDS.json OUT\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string bytes = BakeEffects(ParseSoundBank(text.str()), text.str());
        // Written aside and renamed, so a build stopped halfway leaves no torn file.
        const std::string part = std::string(argv[2]) + ".part";
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out || std::rename(part.c_str(), argv[2]) != 0)
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "busker-bake: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
