#pragma once
// The one balance: prices grow as a power of the next level whose exponent rises with the world; a coin
// pays 50 per objects level.
#include <functional>

#include "Scripts/Data/SaveData.h"
#include "Scripts/Managers/IBalanceLogic.h"

class CommonWorldBalance : public IBalanceLogic {
public:
    // Gives the live save on every call, so results follow it.
    using SaveSource = std::function<const SaveData&()>;

    explicit CommonWorldBalance(SaveSource save);

    double GetCurrentPriceObject() const override;
    double GetCurrentPriceSpeed() const override;
    double GetCurrentPriceFans() const override;
    double GetFansGiveMoney(int worldIndex) const override;

    static double PriceObject(const SaveData& save);
    static double PriceSpeed(const SaveData& save);
    static double PriceFans(const SaveData& save);
    static double FansGiveMoney(const SaveData& save, int worldIndex);

    const SaveData& Save() const;

private:
    // The last price of each upgrade and the world and level it is for: a price is a power that is dear
    // to work out, and the interface asks for the same ones frame after frame.
    struct Known {
        int32_t world = -1, level = -1;
        double price = 0;
    };
    template <class Price>
    static double Remembered(Known& known, const SaveData& save, int32_t level, Price price);

    SaveSource _save;
    mutable Known _known[3];
};
