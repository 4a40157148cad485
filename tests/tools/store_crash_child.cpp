// Saves complete texts under "gamedata" in a loop until it is killed. Each run carries on from the
// counter it finds, so the counter on disk may never go back across kills.
#include <chrono>
#include <cstdio>
#include <thread>

#include <nlohmann/json.hpp>

#include "Host/Native/SqliteSettingsStore.h"
#include "tests/tools/StoreCrashText.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: store_crash_child DATA_DIR\n");
        return 2;
    }
    SqliteSettingsStore store(argv[1]);
    long long n = 0;
    if (auto text = store.GetString("gamedata")) n = nlohmann::json::parse(*text).at("n").get<long long>() + 1;
    for (;; ++n) {
        store.SetString("gamedata", CrashSave(n));
        store.Save();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
