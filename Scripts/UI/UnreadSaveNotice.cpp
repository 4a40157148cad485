/*
 * Shows a panel when the storage reports an unreadable save, and copies the kept text to the
 * clipboard on request.
 */
#include "Scripts/UI/UnreadSaveNotice.h"

#include "Engine/App.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/SaveStatusBanner.h"

void UnreadSaveNotice::Start() {
    CopyButton->onClick.AddListener([this] { Copy(); });
    CloseButton->onClick.AddListener([this] { Panel->SetActive(false); });
    Message->text = OneClauseALine(app().strings().Get("save.unreadable"));
    Panel->SetActive(Storage::Instance()->unreadableKey().has_value());
}

void UnreadSaveNotice::Copy() {
    std::optional<std::string> text = Storage::Instance()->UnreadableText();
    Clipboard* clipboard = app().service<Clipboard>();
    // A missing text and a missing clipboard service get the same message as a refused copy.
    if (!text || !clipboard) {
        Message->text = OneClauseALine(app().strings().Get("save.notCopied"));
        return;
    }
    // The answer may come after the notice is gone, so the callback holds a Ref and checks it
    // before touching the message.
    Ref<UnreadSaveNotice> self(this);
    clipboard->SetText(*text, [self](bool copied) {
        if (UnreadSaveNotice* notice = self.get())
            notice->Message->text =
                OneClauseALine(notice->app().strings().Get(copied ? "save.copied" : "save.notCopied"));
    });
}
