#pragma once
// Shows each milestone as it is reached, for a few seconds, with the stars it banks.
#include <cstddef>

#include "Engine/UI.h"

class Storage;

class MilestoneBanner : public Component {
public:
    static constexpr float kShowTime = 3.5f;

    Ref<GameObject> Banner;
    Ref<Text> BannerText;

    void Start() override;
    void Update() override;

private:
    Ref<::Storage> _storage;
    size_t _shown = 0;
    float _left = 0;
};
