// Placeholder until the culture table lands.
#include "Platform/Culture.h"

#include <stdexcept>

const std::vector<Culture>& Culture::All() {
    static const std::vector<Culture> all{{"en-US", ".", ",", "M/d/yyyy h:mm:ss tt", "AM", "PM"}};
    return all;
}
const Culture* Culture::Find(std::string_view name) {
    for (const Culture& c : All())
        if (c.name == name) return &c;
    return nullptr;
}
const Culture& Culture::Get(std::string_view name) {
    if (const Culture* c = Find(name)) return *c;
    throw std::invalid_argument("unknown culture " + std::string(name));
}
const Culture& Culture::EnUS() { return All().front(); }
