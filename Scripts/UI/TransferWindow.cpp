#include "Scripts/UI/TransferWindow.h"

#include "Engine/App.h"
#include "Scripts/Data/SaveCode.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"

namespace {
// The field shows the ends of a code: enough to tell two codes apart at a glance.
constexpr size_t kShownHead = 24;
constexpr size_t kShownTail = 8;

const StaticData& Config() { return MainManager::Instance()->StaticData; }

// Labels shrink a long line to fit; each sentence, and what follows a colon, on a line of its own stays
// readable.
std::string OneSentenceALine(std::string text) {
    for (const char* end : {". ", ": "})
        for (size_t at = text.find(end); at != std::string::npos; at = text.find(end, at)) text[++at] = '\n';
    return text;
}

std::string Abbreviated(const std::string& text) {
    // Up to 35 characters stay whole, since 24 + 3 + 8 would save nothing; a text of 36 is the
    // first to be cut.
    if (text.size() <= kShownHead + kShownTail + 3) return text;
    return text.substr(0, kShownHead) + "..." + text.substr(text.size() - kShownTail);
}
}  // namespace

void TransferWindow::OnAwake() {
    BaseWindow::OnAwake();
    CopyButton->onClick.AddListener([this] { ClickCopy(); });
    PasteButton->onClick.AddListener([this] { ClickPaste(); });
    ConfirmButton->onClick.AddListener([this] { ClickConfirm(); });
    CloseButton->onClick.AddListener([this] { HideWindow(); });
    if (DoneButton) DoneButton->onClick.AddListener([this] { HideWindow(); });
}

void TransferWindow::ShowExport() {
    ShowWindow();
    const Storage* storage = Storage::Instance();
    _code = SaveCode::Encode(storage->SaveData, storage->Progress);
    _exporting = true;
    if (TitleText) TitleText->text = app().strings().Get("transfer.exportTitle");
    ShowCode();
    ConfirmButton->gameObject().SetActive(false);
    Copy();
}

void TransferWindow::ShowImport() {
    ShowWindow();
    _code.clear();
    _exporting = false;
    if (TitleText) TitleText->text = app().strings().Get("transfer.importTitle");
    ShowCode();
    ConfirmButton->gameObject().SetActive(false);
    MessageText->text = app().strings().Get("transfer.pasteHelp");
}

void TransferWindow::ClickCopy() { Copy(); }

void TransferWindow::Copy() {
    MessageText->text = app().strings().Get("transfer.copying");
    Ref<TransferWindow> self(this);
    auto answer = [self](bool copied) {
        if (!self) return;
        // Once the code is on the clipboard there is nothing left to press but the close button.
        self->CopyButton->gameObject().SetActive(!copied);
        if (self->DoneButton) self->DoneButton->gameObject().SetActive(copied);
        self->MessageText->text = self->app().strings().Get(copied ? "transfer.copied" : "transfer.copyRefused");
    };
    if (Clipboard* clipboard = app().service<Clipboard>()) clipboard->SetText(_code, answer);
    else answer(false);
}

void TransferWindow::ClickPaste() {
    MessageText->text = app().strings().Get("transfer.pasting");
    Ref<TransferWindow> self(this);
    auto answer = [self](std::optional<std::string> text) {
        if (!self) return;
        if (text) self->SetCode(*text);
        else self->MessageText->text = self->app().strings().Get("transfer.clipboardUnread");
    };
    if (Clipboard* clipboard = app().service<Clipboard>()) clipboard->GetText(answer);
    else answer(std::nullopt);
}

void TransferWindow::SetCode(const std::string& code) {
    SaveCodeResult result = SaveCode::Decode(code, Config(), MainManager::Instance()->Progression);
    // A refused text is shown, not kept: it may be anything, of any size.
    _code = result.save ? code : std::string();
    ShowCode();
    if (!result.save) CodeText->text = Abbreviated(code);
    ConfirmButton->gameObject().SetActive(result.save.has_value());
    MessageText->text = result.save ? Summary(*result.save) + "\n" + app().strings().Get("transfer.confirmNote")
                                    : OneSentenceALine(Refusal(result));
}

std::string TransferWindow::Refusal(const SaveCodeResult& result) const {
    // A list of the save's fields, one a line.
    std::string details[2];
    for (size_t i = 0; i < result.details.size() && i < 2; ++i)
        for (char c : result.details[i])
            details[i] += c == ' ' && !details[i].empty() && details[i].back() == ',' ? '\n' : c;
    return app().strings().Format(result.reason, {details[0], details[1]});
}

void TransferWindow::ClickConfirm() {
    // The field is checked again: nothing may change unless what is imported is whole.
    SaveCodeResult result = SaveCode::Decode(_code, Config(), MainManager::Instance()->Progression);
    if (!result.save) return;
    if (!Storage::Instance()->Import(*result.save, result.progress)) return;
    ConfirmButton->gameObject().SetActive(false);
    // As the reset does: the new scene's storage loads what was just written.
    app().ReloadActiveScene();
}

void TransferWindow::ShowCode() {
    CopyButton->gameObject().SetActive(_exporting);
    if (DoneButton) DoneButton->gameObject().SetActive(false);
    PasteButton->gameObject().SetActive(!_exporting);
    CodeText->text = _code.empty() ? app().strings().Get("transfer.noCode") : Abbreviated(_code);
}

std::string TransferWindow::Summary(const SaveData& save) const {
    const Strings& strings = app().strings();
    std::string text = strings.Format("level.long", {std::to_string(static_cast<long long>(save.PlayerLevel) + 1)});
    const auto& worlds = Config().WorldsStatic;
    for (size_t i = 0; i < save.Worlds.size() && i < worlds.size(); ++i)
        text += "\n" + strings.GetOr("world." + worlds[i].WorldName, worlds[i].WorldName) + ": " +
                MyUtils::MoneyToString(save.Worlds[i].Money);
    return text;
}
