#pragma once
// Until the player's first purchase, a bubble over the first upgrade the money covers, so a new
// player who does not tap still finds what the coins are for.
#include <vector>

#include "Engine/UI.h"

class Storage;

class BuyPointer : public Component {
public:
    Ref<GameObject> Pointer;  // a sibling of the buttons, moved beside the one it points at
    Vec2 Offset{0, 300};      // from the button's place to the pointer's
    std::vector<Ref<Button>> Buttons;

    void Update() override;

private:
    Ref<::Storage> _storage;
};
