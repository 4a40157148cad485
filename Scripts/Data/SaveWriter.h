#pragma once
// Writes a save's text as SaveData::ToJson gives it, into a buffer it keeps: once a save of about
// the same length was written, the next one allocates nothing. The 3 s autosave writes through one.
#include <memory>
#include <string>

#include "Scripts/Data/SaveData.h"

class SaveWriter {
public:
    SaveWriter();
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // The save's text, valid until the next Write.
    const std::string& Write(const SaveData& save);

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
