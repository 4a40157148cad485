/*
 * Finds the app's configuration file, parses and validates it, then fills in its templates and
 * sprites from the app, so callers receive data ready to use.
 */
#include "Engine/App.h"
#include "Scripts/Data/StaticData.h"

StaticData StaticData::LoadForApp(const App& app) {
    const AppOptions& o = app.options();
    StaticData data = LoadFile(FileFor(o));
    Resolve(
        data, [&](std::string_view name) { return app.FindTemplate(name); },
        [&](std::string_view name) { return app.FindSprite(name); });
    return data;
}

std::string StaticData::FileFor(const AppOptions& o) {
    return o.configPath.empty() ? o.assetsDir + "/StaticData.json" : o.configPath;
}
