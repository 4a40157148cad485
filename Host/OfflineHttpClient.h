#pragma once
// A network that is never there: every request is dropped, so no continuation ever runs. For runs
// whose players are not people (the balance simulator), whose ad revenue must reach no collector.
#include "Engine/Services.h"

class OfflineHttpClient : public HttpClient {
public:
    void Get(const std::string&, std::function<void(const std::string&)>) override {}
    void Poll() override {}
};
