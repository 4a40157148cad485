#pragma once
// Taking the save out as a code and bringing one in. Export fills the field with the current save's
// code and puts it on the clipboard; its COPY tries again where the clipboard refused. Import starts
// with an empty field; its PASTE fills it from the clipboard and checks the code at once: a refused code says
// why, a valid one shows what it holds, and only CONFIRM replaces the game, keeping the old save aside.
#include <string>

#include "Engine/UI.h"
#include "Scripts/UI/BaseWindow.h"

struct SaveData;
struct SaveCodeResult;

class TransferWindow : public BaseWindow {
public:
    Ref<Text> CodeText;
    Ref<Text> MessageText;
    Ref<Button> CopyButton;
    Ref<Button> PasteButton;
    Ref<Button> ConfirmButton;
    Ref<Button> CloseButton;
    Ref<Text> TitleText;     // says which way the code goes
    Ref<Button> DoneButton;  // in COPY's place once the code is copied

    void OnAwake() override;

    void ShowExport();
    void ShowImport();
    void ClickCopy();
    void ClickPaste();
    void ClickConfirm();
    // The field's text, as a paste gives it, checked at once.
    void SetCode(const std::string& code);

    const std::string& code() const { return _code; }

    // What a save holds, for the player to confirm: the level and the money of each world.
    std::string Summary(const SaveData& save) const;
    // Why a code was refused, in the player's language.
    std::string Refusal(const SaveCodeResult& result) const;

private:
    void ShowCode();
    void Copy();

    std::string _code;
    bool _exporting = false;  // the field holds this game's code, not a pasted one
};
