#pragma once
// The interface layer's input: every finger (by id) and the mouse (pointer -1) press and release
// controls; a click is a press and a release over the same clickable control.
#include <vector>

#include "Engine/App.h"
#include "Engine/UI.h"

class UiSystemImpl : public UiSystem {
public:
    explicit UiSystemImpl(App& app);

    bool IsPointerOverGameObject(int pointerId) const override;
    void ProcessInput() override;
    void Layout() override;

    static constexpr int kMousePointer = -1;

private:
    struct Press {
        int pointerId = 0;
        Ref<Selectable> target;
    };
    void PointerDown(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position, bool canceled);
    Press* FindPress(int pointerId);

    App& app_;
    std::vector<Press> presses_;
};
