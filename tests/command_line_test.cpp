// busker's command line as a player or a script meets it: --help, and wrong options or values.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/TempDir.h"

namespace {
struct Answer {
    int status = -1;
    std::string text;  // standard output and error
};

// Runs the program through the shell and returns when it has ended. The arguments are pasted in
// unquoted, so the shell splits them at spaces: "--headless --seed -1" arrives as three words, and
// a path containing a space would arrive as two. Input comes from /dev/null, so a run that reads
// commands meets the end of input at once.
Answer Busker(const std::string& args) {
    Answer a;
    const std::string command = std::string(BUSKER_BINARY_DIR) + "/busker " + args + " </dev/null 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return a;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) a.text.append(buffer, n);
    // The output has to be read to its end before this, or a child still writing would lose its
    // reader. pclose returns a wait status, from which the exit code still has to be taken.
    const int status = pclose(p);
    a.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return a;
}
}  // namespace

TEST(CommandLine, HelpListsEveryOptionWithItsDefault) {
    const Answer help = Busker("--help");
    EXPECT_EQ(help.status, 0);
    // Each fragment is looked up on its own, so the order and the descriptions between them are
    // free to change. "--data-dir DIR=" and "--revenue-url URL=" stop at the equals sign and leave
    // the value after it unchecked.
    const char* shown[] = {"--headless",
                           "--script FILE=none",
                           "--data-dir DIR=",
                           "--seed N=from the clock",
                           "--screen WxH=1080x1920",
                           "--culture NAME=en-US",
                           "--config PATH=the shipped one",
                           "--progression PATH=the shipped one",
                           "--revenue-url URL=",
                           "--game-clock",
                           "--fps FPS:{30,60}=60",
                           "--no-vsync",
                           "--screenshot FILE.png=none",
                           "--after SECONDS"};
    for (const char* s : shown) EXPECT_NE(help.text.find(s), std::string::npos) << s << "\n" << help.text;
}

TEST(CommandLine, AWrongOptionOrValueSaysWhatIsExpected) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--nope", "not expected: --nope"},
        {"--headless stray", "not expected: stray"},
        {"--headless --seed -1", "--seed: takes a whole number"},
        {"--headless --screen 10by20", "--screen: takes WIDTHxHEIGHT"},
        {"--headless --screen 0x20", "--screen: takes WIDTHxHEIGHT"},
        {"--headless --culture xx-YY", "one of en-US"},
        {"--headless --config /no/such/file", "--config: File does not exist"},
        {"--headless --progression /no/such/file", "--progression: File does not exist"},
        {"--headless --script", "--script: 1 required FILE missing"},
        {"--fps 45", "--fps: 45 not in {30,60}"},
        {"--headless --fps 30", "--headless excludes --fps"},
        {"--after 3", "--after requires --screenshot"},
        {"--screenshot x.png --after -1", "not in range"},
    };
    for (const Case& c : cases) {
        const Answer a = Busker(c.args);
        // Exit code 2 marks a command line that was refused; the tests below expect 1 for a file
        // that is read and then refused.
        EXPECT_EQ(a.status, 2) << c.args << "\n" << a.text;
        EXPECT_NE(a.text.find(c.says), std::string::npos) << c.args << "\n" << a.text;
    }
}

// A configuration naming something the game does not have stops the start with the field and the
// name, before the store opens: a fresh data directory stays empty.
TEST(CommandLine, AConfigurationNamingAnUnknownTemplateLeavesNoDataBehind) {
    // The edits are made on the text, so each left side has to match the shipped file to the
    // space. The "Fans" pair ends before the list's closing bracket and swaps just the first name,
    // leaving the rest of the list as it was.
    const std::pair<const char*, const char*> cases[] = {
        {R"("Fans": ["Fan0_0")", R"("Fans": ["NoFan")"},
        {R"("World": "World1")", R"("World": "NoWorld")"},
        {R"("WorldIcon": "IconWorld2")", R"("WorldIcon": "NoIcon")"},
        {R"("CoinTemplate": "Coin")", R"("CoinTemplate": "NoCoin")"},
    };
    std::ifstream in(std::string(BUSKER_SOURCE_DIR) + "/Content/Assets/StaticData.json");
    // The extra parentheses round the first iterator keep the line from being read as a function
    // declaration.
    const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TempDir dir("busker-config-names");
    for (const auto& [from, to] : cases) {
        std::string config = shipped;
        const size_t at = config.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        config.replace(at, std::strlen(from), to);
        const std::filesystem::path file = dir.path() / "config.json", data = dir.path() / "data";
        // The unnamed stream is destroyed at the semicolon, which flushes and closes the file
        // before the program opens it.
        std::ofstream(file) << config;
        const Answer a = Busker("--headless --config " + file.string() + " --data-dir " + data.string());
        EXPECT_EQ(a.status, 1) << to << "\n" << a.text;
        EXPECT_NE(a.text.find("which does not exist"), std::string::npos) << to << "\n" << a.text;
        EXPECT_FALSE(std::filesystem::exists(data)) << to;
    }
}

TEST(CommandLine, ABadProgressionFileStopsTheStartAndMakesNothingOnDisk) {
    // This is GoogleTest's own TempDir(), a shared directory, not the TempDir class used above, so
    // the file is removed by hand. The data directory is named here but not created.
    const std::string dir = testing::TempDir() + "busker-bad-progression";
    const std::string file = dir + ".json";
    std::remove(file.c_str());
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fputs("{\"Tour\": {}}", f);
        std::fclose(f);
    }
    const Answer a = Busker("--headless --data-dir " + dir + " --progression " + file);
    EXPECT_EQ(a.status, 1) << a.text;
    EXPECT_NE(a.text.find("Progression.Tour.StarsBaseMoney is missing"), std::string::npos) << a.text;
    EXPECT_FALSE(std::filesystem::exists(dir + "/settings.db"));
    std::remove(file.c_str());
}
