#pragma once

#include "runtime/AGameSystem.h"
#include "runtime/IUpdateSystem.h"

#include <cstdint>
#include <vector>

class UpgradeButton;
class UpgradeData;
enum class UpgradeType : int;

// The upgrade panel: rebuilds the prices from the saved purchase counts at load, keeps every
// button's price text and enabled state in step with the balance and the prices, buys on a
// press and repeats the purchase, faster and faster, while a button is held. The money itself
// is taken by the handlers of the purchase events.
//
// Invariant: after any change of the balance or of a price, a priced button is enabled only
// while the balance covers its line's price, so a press never buys what the balance cannot pay.
// The add-worker button is also disabled, and reads "Full", while the merge area holds its line's
// maxFreeCharacters free workers.
class UpgradeSystem : public Tamsel::AGameSystem, public Tamsel::IUpdateSystem {
public:
    static constexpr const char* consumeText = "$ ";
    static constexpr const char* fullText = "Full"; // the add-worker button while the merge area is full
    static constexpr float refusedShake = 10.0f;    // how far a refused button swings, in UI units

    bool isHoldingButton = false;
    UpgradeButton* holdingButton = nullptr;
    float holdTimeCount = 0.0f; // seconds since the last purchase of this hold
    float holdPeriod = 0.0f;    // the current wait between repeated purchases

    void SetupEvents() override;
    void OnLoaded() override;
    void OnUpdate(float deltaTime) override;

    void OnClickStartUpgradeButton(UpgradeButton* button);
    void OnClickEndUpgradeButton(UpgradeButton* button);
    // A press of a disabled button: a priced one the player cannot have now says so.
    void OnClickDisabledUpgradeButton(UpgradeButton* button);
    void OnFluctuateMoney();
    void OnChangedCharactersCondition();
    void OnForceInteractiveButton(const std::vector<UpgradeType>& upgradeTypes, bool forceInteractive);
    void CheckHoldingUpgradeButton(float deltaTime);

    // Raises the price by the rules that apply at `level`, saturating at the int range.
    static void ApplyUpgrade(UpgradeData& upgradeData, int level);
    // The price after `purchases` purchases: the levels 1 to purchases, as the purchases applied them.
    // Costs no more than the content's rules need, whatever the count (a rule that starts late or
    // a curve that still climbs adds steps; a saved count of 2^31 - 1 does not).
    static void RebuildPrice(UpgradeData& upgradeData, int purchases);

private:
    // `steps` levels in a row that all step the price as `level` does, as ApplyUpgrade one by one
    // would; false once the price sits at its cap, where no later level moves it.
    static bool RepeatStep(UpgradeData& data, int level, std::int64_t steps);

    void Purchase(UpgradeButton* button);
    // False when the line cannot buy now (the button's enabled flag was out of date).
    bool PurchaseAddCharacter(UpgradeButton* button);
    bool PurchaseIncomeUp(UpgradeButton* button);
    // Raises the refusal and shakes the button, flashing its price.
    void Refuse(UpgradeButton* button);
    // Counts the purchase in the saved record, saves it and steps the line's price.
    void CountPurchase(UpgradeButton* button, UpgradeData& data, int& level);
    void RestartIncomeupAnimation() const;

    UpgradeData* PriceLine(UpgradeType upgradeType) const;
    bool CanAfford(const UpgradeData& data) const;
    // The line can buy now: the balance covers the price and, for add-worker, there is room.
    bool CanBuy(UpgradeType upgradeType, const UpgradeData& data) const;
    // The add-worker line has a bound and the merge area is at it. Walks every worker.
    bool IsMergeAreaFull() const;
    void ShowPrice(UpgradeButton* button, const UpgradeData& data) const;
    void RefreshPriceButtons() const;
};
