#pragma once
// Upgrade prices and the value of a coin, behind one interface so the rules can be exchanged.
class IBalanceLogic {
public:
    virtual ~IBalanceLogic() = default;
    virtual double GetCurrentPriceObject() const = 0;
    virtual double GetCurrentPriceSpeed() const = 0;
    virtual double GetCurrentPriceFans() const = 0;
    // A negative index means the current world.
    virtual double GetFansGiveMoney(int worldIndex) const = 0;
};
