/*
 * Combines window focus and full-screen video into the one focus the app sees, and stops time
 * while a video covers the game.
 */
#include "Host/FocusKeeper.h"

#include "Host/HouseAdService.h"

void FocusKeeper::Attach(App& app, HouseAdService& ads) {
    app_ = &app;
    video_ = false;
    window_ = true;
    ads.OnFullscreenChanged += [this](bool covering) {
        // A repeated true would save the already stopped scale, 0, and time would never resume.
        if (covering == video_) return;
        video_ = covering;
        Time& time = app_->time();
        if (covering) {
            savedScale_ = time.timeScale;
            time.timeScale = 0;
        } else {
            time.timeScale = savedScale_;
        }
        Apply();
    };
}

void FocusKeeper::SetWindowFocus(bool focused) {
    window_ = focused;
    Apply();
}

void FocusKeeper::Apply() {
    if (app_) app_->SetFocus(window_ && !video_);
}
