#include "Scripts/UI/BaseWindow.h"

void BaseWindow::OnAwake() {
    _windowAnimator = gameObject().GetComponent<Animator>();
    _isWindowActive = false;
}

void BaseWindow::ShowWindow() {
    if (_isWindowActive) return;
    // A window that has never been on wakes up here, so its animator is known before the trigger.
    gameObject().SetActive(true);
    _windowAnimator->SetTrigger("show");
    _isWindowActive = true;
    OnShow();
}

void BaseWindow::HideWindow() {
    _isWindowActive = false;
    _windowAnimator->SetTrigger("hide");
}

void BaseWindow::EndHideWindow() { gameObject().SetActive(false); }

bool BaseWindow::CallByName(std::string_view method) {
    if (method == "EndHideWindow") EndHideWindow();
    else if (method == "ShowWindow") ShowWindow();
    else if (method == "HideWindow") HideWindow();
    else return false;
    return true;
}
